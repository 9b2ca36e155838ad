/*
 * When QUENDREL_TRAY_DUMP is set and not empty, writes the tray tooltip and menu as text to the
 * named file. The text goes to a temporary file, which is then renamed over the target.
 */
#include "app/tray_dump.h"

#include <cstdlib>
#include <fstream>

#include "tray/tray_menu.h"

namespace quendrel {
namespace {

void write_items(std::ostream& out, const MenuModel& menu, int depth) {
    for (const MenuItem& item : menu) {
        // Each nesting level adds two spaces. A separator prints "----" before its label, a check
        // item prints "[x] " or "[ ] ", and a non-empty id follows as "  <id>". For example, a
        // checked child at depth 1 gives "  [x] Label  <id>".
        out << std::string(2 * depth, ' ');
        if (item.kind == MenuItem::Kind::Separator) out << "----";
        if (item.kind == MenuItem::Kind::Check) out << (item.checked ? "[x] " : "[ ] ");
        out << item.label << (item.id.empty() ? "" : "  <" + item.id + ">") << "\n";
        write_items(out, item.children, depth + 1);
    }
}

}  // namespace

void dump_tray_if_asked(const AppState& app) {
    const char* target = std::getenv("QUENDREL_TRAY_DUMP");
    if (!target || !*target) return;
    const std::filesystem::path path(target);
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << tray_tooltip_text(app.programs, app.state) << "\n====\n";
        write_items(out, build_tray_menu(app.programs, app.state, app.hotkey_conflicts), 0);
    }
    std::error_code ignored;
    std::filesystem::rename(temporary, path, ignored);  // readers never see half a dump
}

}  // namespace quendrel
