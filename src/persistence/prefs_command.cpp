/*
 * Lists, reads, changes and resets stored entries by key for the command line, with results on one
 * stream and messages on the other. The constructors fill entries_ and run the first-launch step,
 * so every command works on a loaded list. Get, Set and a Reset with a key look their entry up
 * through Find and return 1 on failure, while List reports an unreadable entry and carries on.
 */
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
    // Done before FirstLaunch, so that a missing pass phrase or too short a salt throws before
    // that step is reached.
    for (StorageData& d : entries_)
        if (d.isEncrypted) d.Encryption.Prepare();
    StorageService::FirstLaunch(entries_);
}

// Takes entries ready made and does not open a store, so the caller must have a current preference
// store in place. Ciphers are not prepared either; the first encrypted read or write derives its
// own.
PrefsCommand::PrefsCommand(std::vector<StorageData> entries) : entries_(std::move(entries)) {
    StorageService::FirstLaunch(entries_);
}

// The match is exact and case-sensitive. The pointer leads into entries_ and holds only while that
// vector is not resized. On null the message is already written, so callers just return 1.
StorageData* PrefsCommand::Find(const std::string& key, std::ostream& err) {
    for (StorageData& d : entries_)
        if (d.Key() == key) return &d;
    err << "tarnwick prefs: no stored entry has the key '" << key << "' (tarnwick prefs list shows them)\n";
    return nullptr;
}

namespace {
// An entry added to the data file after the first launch holds nothing until it is
// written: that is no value, not a damaged one (an empty text never decrypts).
bool Absent(StorageData& d) { return !eng::PreferenceStore::Current().HasKey(d.Key()); }
}  // namespace

int PrefsCommand::List(std::ostream& out, std::ostream& err) {
    for (StorageData& d : entries_) {
        const std::string& key = d.Key();
        if (Absent(d)) {
            out << key << " = <absent>\n";
            continue;
        }
        std::string value;
        try {
            value = d.Read();
        } catch (const std::exception& e) {
            // Listed as it is, and said why: the list itself is whole.
            out << key << " = <unreadable>\n";
            err << "tarnwick prefs: " << e.what() << "\n";
            continue;
        }
        out << key << " = " << value << "\n";
    }
    return 0;
}

int PrefsCommand::Get(const std::string& key, std::ostream& out, std::ostream& err) {
    StorageData* d = Find(key, err);
    if (!d) return 1;
    if (Absent(*d)) {
        // Prints the same empty line as a stored empty text would and counts as success; List is
        // the command that tells the two apart.
        out << "\n";
        return 0;
    }
    try {
        std::string value = d->Read();
        out << value << "\n";
        return 0;
    } catch (const std::exception& e) {
        err << "tarnwick prefs: " << e.what() << "\n";
        return 1;
    }
}

// The value passes two checks before anything is written: conversion by the kind the caller names,
// then the entry's own kind. "abc" given as Text passes the first but is refused by CheckText if
// the entry holds an integer.
int PrefsCommand::Set(Kind kind, const std::string& key, const std::string& value, std::ostream& err) {
    StorageData* d = Find(key, err);
    if (!d) return 1;
    std::string text;
    try {
        switch (kind) {
            case Kind::Text: text = value; break;
            // Converting to a number and back stores the form that ToText gives, not the spelling
            // that was typed.
            case Kind::Int: text = StringExtensions::ToText(StringExtensions::ToInt(value)); break;
            case Kind::Float: text = StringExtensions::ToText(StringExtensions::ToFloat(value)); break;
            case Kind::Bool: text = StringExtensions::ToText(StringExtensions::ToBool(value)); break;
        }
    } catch (const std::exception& e) {
        err << "tarnwick prefs: " << key << " was not changed: " << e.what() << "\n";
        return 1;
    }
    // The game reads the entry with its own kind's conversion: a text it cannot parse
    // would stop the next launch where it reads it.
    try {
        d->CheckText(text);
    } catch (const std::exception& e) {
        err << "tarnwick prefs: " << key << " was not changed: it holds " << (d->kind == StorageValueKind::Int ? "an " : "a ")
            << ToString(d->kind) << " and '" << text << "' is not one (" << e.what() << ")\n";
        return 1;
    }
    try {
        d->Write(std::string_view(text));
        return 0;
    } catch (const std::exception& e) {
        err << "tarnwick prefs: " << key << " was not changed: " << e.what() << "\n";
        return 1;
    }
}

int PrefsCommand::Reset(const std::string& key, std::ostream& err) {
    try {
        // An empty key means every entry. If one Reset throws, the loop ends there and the entries
        // after it are not reset.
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
