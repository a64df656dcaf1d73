#include "levels/menu_screen.h"

#include <exception>
#include <string>

#include "audio/sfx_service.h"
#include "levels/level_manager.h"
#include "persistence/storage_service.h"
#include "persistence/string_extensions.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "run/game_event_log.h"

namespace {

void PlayClick() {
    if (SFXService* sfx = SFXService::Instance()) sfx->Play("Click1");
}

LevelManager* Manager() {
    LevelManager* m = LevelManager::Instance();
    if (!m) eng::Log::Error("MenuScreen: there is no LevelManager; nothing can be loaded");
    return m;
}

eng::Text& AddLabel(eng::Engine& engine, eng::Object& parent, const char* name, const std::string& text, float size,
                    eng::Vector2 at, eng::Vector2 box) {
    eng::Object& o = engine.CreateObject(name, &parent);
    auto& rect = eng::EnsureRect(o);
    rect.SetSizeDelta(box);
    rect.SetAnchoredPosition(at);
    auto& t = o.AddComponent<eng::Text>();
    t.text = text;
    t.fontSize = size;
    t.alignment = eng::TextAnchor::MiddleCenter;
    t.raycastTarget = false;
    return t;
}

eng::Button& AddButton(eng::Engine& engine, eng::Object& parent, const char* name, const char* label, eng::Vector2 at,
                       eng::Color color) {
    eng::Object& o = engine.CreateObject(name, &parent);
    auto& rect = eng::EnsureRect(o);
    rect.SetSizeDelta({560, 170});
    rect.SetAnchoredPosition(at);
    auto& image = o.AddComponent<eng::Image>();
    image.sprite = "button";
    image.color = color;
    eng::Object& text = engine.CreateObject("Text", &o);
    eng::EnsureRect(text).StretchToParent();
    auto& t = text.AddComponent<eng::Text>();
    t.text = label;
    t.fontSize = 64.0f;
    t.alignment = eng::TextAnchor::MiddleCenter;
    t.raycastTarget = false;
    return o.AddComponent<eng::Button>();
}

}  // namespace

void MenuScreen::Start() {
    GameEventLog::Emit("menu_loaded");
    eng::Text* best = bestScoreText.get();
    StorageService* storage = StorageService::Instance();
    StorageData* score = storage ? storage->GetData(StorageCommonKeyType::Score) : nullptr;
    if (!best || !score) return;
    try {
        best->text = "Best: " + std::to_string(Vantorel::CommonTools::StringExtensions::ToInt(score->Read()));
    } catch (const std::exception& e) {
        eng::Log::Errorf("MenuScreen: the stored best score cannot be read ({})", e.what());
        best->text = "Best: 0";
    }
}

void MenuScreen::OnClickPlay() {
    PlayClick();
    LevelManager* m = Manager();
    if (!m) return;
    // The event goes on from the last level played: once it is won, the next one;
    // until then (and on the first launch, level 1) the same one again.
    m->UpdateData();
    const int last = LevelManager::StoredLevelNumber();
    const bool won = last >= 1 && last <= static_cast<int>(m->levelStates.size()) &&
                     m->levelStates[static_cast<size_t>(last - 1)] == LevelState::UnlockAndCompleted;
    m->LoadLevel(won ? LoadLevelType::nextLevel : LoadLevelType::currentLevel, kLoadDelay);
}

void MenuScreen::OnClickEndless() {
    PlayClick();
    if (LevelManager* m = Manager()) m->LoadEndless(kLoadDelay);
}

MenuScreen& BuildMenuScreen(eng::Engine& engine, eng::Object& canvas) {
    eng::Object& root = engine.CreateObject("MainMenu", &canvas);
    eng::EnsureRect(root).StretchToParent();
    auto& screen = root.AddComponent<MenuScreen>();

    eng::Object& backdrop = engine.CreateObject("Backdrop", &root);
    eng::EnsureRect(backdrop).StretchToParent();
    auto& bg = backdrop.AddComponent<eng::Image>();
    bg.sprite = "menu_background";
    bg.color = {0.16f, 0.22f, 0.34f, 1.0f};
    bg.raycastTarget = false;

    AddLabel(engine, root, "Title", "TARNWICK", 120.0f, {0, 560}, {1000, 200});
    AddLabel(engine, root, "Subtitle", "31 days of the event. Survive every wave.", 40.0f, {0, 420}, {1000, 80});
    screen.bestScoreText = &AddLabel(engine, root, "BestScore", "Best: 0", 44.0f, {0, -380}, {800, 80});

    auto& play = AddButton(engine, root, "PlayButton", "Play", {0, 40}, {0.30f, 0.70f, 0.35f, 1.0f});
    play.onClick.AddListener(&screen, [s = eng::WeakRef<MenuScreen>(&screen)] {
        if (MenuScreen* m = s.get()) m->OnClickPlay();
    });
    auto& endless = AddButton(engine, root, "EndlessButton", "Endless", {0, -200}, {0.85f, 0.45f, 0.20f, 1.0f});
    endless.onClick.AddListener(&screen, [s = eng::WeakRef<MenuScreen>(&screen)] {
        if (MenuScreen* m = s.get()) m->OnClickEndless();
    });
    return screen;
}

void LoadMenu::Start() {
    Invoke("LoadMenu", kDelay, [this] { engine().LoadScene(LevelManager::kMenuScene); });
}
