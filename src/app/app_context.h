#pragma once
// What the tray application's handlers work with. The App builds it once for its run and hands it
// to every handler, so that a handler's signature shows what it reaches.

namespace quendrel {

class AppStateSlot;
class FilePickers;
class SettingsWindowControl;
class UiPost;

struct AppContext {
    AppStateSlot& state;
    SettingsWindowControl& window;
    UiPost& posts;
    FilePickers& pickers;
};

}  // namespace quendrel
