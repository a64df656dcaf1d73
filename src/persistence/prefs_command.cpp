#include "persistence/prefs_command.h"

#include <ostream>

#include "persistence/storage_service.h"
#include "persistence/storage_setup.h"
#include "platform/core/settings.h"
#include "platform/storage/preference_store.h"

using Vantorel::CommonTools::StringExtensions;

PrefsCommand::PrefsCommand() {
    StorageSetup::OpenForGame(eng::Settings::Global().DataDir());
    entries_ = StorageService::LoadData(StorageService::DefaultDataFile());
    for (StorageData& d : entries_)
        if (d.isEncrypted) d.Encryption.Prepare();
}

PrefsCommand::PrefsCommand(std::vector<StorageData> entries) : entries_(std::move(entries)) {}

StorageData* PrefsCommand::Find(const std::string& key, std::ostream& err) {
    for (StorageData& d : entries_)
        if (d.Key() == key) return &d;
    err << "tarnwick prefs: no stored entry has the key '" << key << "' (tarnwick prefs list shows them)\n";
    return nullptr;
}

int PrefsCommand::List(std::ostream& out, std::ostream& err) {
    int rc = 0;
    for (StorageData& d : entries_) {
        try {
            out << d.Key() << " = " << d.Read() << "\n";
        } catch (const std::exception& e) {
            out << d.Key() << " = <unreadable>\n";
            err << "tarnwick prefs: " << e.what() << "\n";
            rc = 1;
        }
    }
    return rc;
}

int PrefsCommand::Get(const std::string& key, std::ostream& out, std::ostream& err) {
    StorageData* d = Find(key, err);
    if (!d) return 1;
    try {
        out << d->Read() << "\n";
        return 0;
    } catch (const std::exception& e) {
        err << "tarnwick prefs: " << e.what() << "\n";
        return 1;
    }
}

int PrefsCommand::Set(Kind kind, const std::string& key, const std::string& value, std::ostream& err) {
    StorageData* d = Find(key, err);
    if (!d) return 1;
    try {
        switch (kind) {
            case Kind::Text: d->Write(std::string_view(value)); break;
            case Kind::Int: d->Write(StringExtensions::ToInt(value)); break;
            case Kind::Float: d->Write(StringExtensions::ToFloat(value)); break;
            case Kind::Bool: d->Write(StringExtensions::ToBool(value)); break;
        }
        return 0;
    } catch (const std::exception& e) {
        err << "tarnwick prefs: " << key << " was not changed: " << e.what() << "\n";
        return 1;
    }
}

int PrefsCommand::Reset(const std::string& key, std::ostream& err) {
    try {
        if (key.empty()) {
            eng::PreferenceStore::Current().WriteGroup([&] {
                for (StorageData& d : entries_) d.Reset();
            });
            return 0;
        }
        StorageData* d = Find(key, err);
        if (!d) return 1;
        d->Reset();
        return 0;
    } catch (const std::exception& e) {
        err << "tarnwick prefs: " << e.what() << "\n";
        return 1;
    }
}
