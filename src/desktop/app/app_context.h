#pragma once
// What the tray application's handlers work with. The App builds it once for its run and hands it
// to every handler, so that a handler's signature shows what it reaches.

#include "app/elevated_retry.h"
#include "platform/core_context.h"

namespace quendrel {

class AppStateSlot;
class FilePickers;
class HeldRecords;
class MessageBoxes;
class SettingsWindowControl;
class SwitchDesk;
class UiPost;

struct AppContext {
    const CoreContext& core;  // what the tray was started with
    AppStateSlot& state;      // what the tray and window show, borrowed
    HeldRecords& records;     // the data they show, never borrowed
    SettingsWindowControl& window;
    UiPost& posts;
    FilePickers& pickers;
    MessageBoxes& boxes;
    const ElevatedStarter& elevated_starter;  // a retry with administrator rights
    SwitchDesk& desk;                         // where every switch and every change of live files goes
};

}  // namespace quendrel
