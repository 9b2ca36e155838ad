// A journal that no switch could have written (damaged on disk, planted, or of another program where
// one program is allowed) is never carried out: it is kept aside byte for byte, the message says so in
// words, and no file anywhere changes. What config.json says now judges nothing of a journal a switch
// could have written: it is carried out from what it records and the disk.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "base/ui_language.h"
#include "model/state_file.h"
#include "paths/managed_folder.h"
#include "platform/fake/fake_termination.h"
#include "support/case_name.h"
#include "support/temp_folder.h"
#include "switcher/switch_journal_file.h"
#include "switcher/switch_plan.h"
#include "switcher/target_folders.h"
#include "switching.h"
#include "tree_snapshot.h"
#include "whole_journal_text.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr Id game = 1, editor = 7;

// Game has set A live on its file (the original kept as the only backup) and its original folder; the
// journal is the one a switch to set B writes before its first change. Beside them lie another
// program's file with its backup and a file of the user's that no program names.
class DamagedJournal : public ::testing::Test {
public:
    void SetUp() override {
        switch_context().text_language->choose(UiLanguage::English);
        for (const auto& entry : fs::directory_iterator(switch_data_folder())) fs::remove_all(entry.path());
        write_text(a_ini, "A");
        write_text(managed_path(a_ini, backup_suffix), "original a");
        write_text(prof / "p.txt", "original prof");
        write_text(dir / "sets" / "A" / "a.ini", "A");
        write_text(dir / "sets" / "B" / "a.ini", "B");
        write_text(dir / "sets" / "B" / "prof" / "p.txt", "B prof");
        write_text(e_ini, "dark");
        write_text(managed_path(e_ini, backup_suffix), "original e");
        write_text(precious, "the user's own");
        programs = {{game, "Game", {{2, a_ini.string(), TargetKind::File}, {3, prof.string(), TargetKind::Folder}},
                     {{4, "Default", std::nullopt, {}},
                      {5, "A", std::nullopt, {{2, (dir / "sets" / "A" / "a.ini").string()}}},
                      {6, "B", std::nullopt,
                       {{2, (dir / "sets" / "B" / "a.ini").string()}, {3, (dir / "sets" / "B" / "prof").string()}}}}},
                    {editor, "Editor", {{8, e_ini.string(), TargetKind::File}},
                     {{9, "Default", std::nullopt, {}}, {10, "Dark", std::nullopt, {{8, (dir / "dark.ini").string()}}}}}};
        keep_config_on_disk(programs);
        state.active = {{game, 5}, {editor, 10}};
        ASSERT_TRUE(save_state(switch_context().files, switch_data_folder(), state));
        journal = planned_switch_to_b();
    }

    SwitchJournal planned_switch_to_b() const {
        const std::vector<SwitchItem> items{
            {a_ini, dir / "sets" / "A" / "a.ini", dir / "sets" / "B" / "a.ini", 2, TargetKind::File, false},
            {prof, std::nullopt, dir / "sets" / "B" / "prof", 3, TargetKind::Folder, false}};
        TargetFolders folders(switch_context().files, switch_context().identity.user, UiLanguage::English);
        EXPECT_TRUE(folders.reach(dir / "app"));
        EXPECT_TRUE(folders.lock(switch_lock_wait));
        auto planned = plan_items(items, {true, true}, LiveCandidates{}, folders);
        EXPECT_TRUE(planned);
        return SwitchJournal{{game, 6, "Game", "B"}, planned ? planned.value().plans : std::vector<ItemPlan>{}, {}};
    }

    // Opens a session of `core` over the journal text where its journals are; the journal must be
    // refused with nothing changed, and kept aside beside the data files.
    void expect_left_as_it_is(const std::string& text, std::string_view file_name, const std::string& context,
                              std::optional<Id> only_program = std::nullopt, const CoreContext& core = switch_context()) {
        write_text(core.journals() / file_name, text);
        const auto tree = snapshot(dir.path());
        const std::string state_text = read_text(switch_data_folder() / "state.json");

        const auto said = said_of_journal(SwitchSession::open(core,
            switch_lock_wait, only_program ? std::optional(ElevatedScope{nullptr, *only_program}) : std::nullopt));
        ASSERT_TRUE(said) << context;
        EXPECT_EQ(snapshot(dir.path()), tree) << context;
        EXPECT_EQ(read_text(switch_data_folder() / "state.json"), state_text) << context;
        EXPECT_TRUE(said->starts_with("An interrupted switch was left as it is (")) << *said;
        EXPECT_TRUE(said->ends_with("; nothing was changed.")) << *said;
        EXPECT_EQ(said->find("exception"), std::string::npos) << *said;
        EXPECT_EQ(said->find("os error"), std::string::npos) << *said;
        EXPECT_FALSE(journal_left(core)) << context;
        const fs::path kept = kept_journal(file_name);
        EXPECT_NE(said->find(kept.string()), std::string::npos) << *said;
        EXPECT_EQ(read_text(kept), text) << context;
        fs::remove(kept);
    }

    static fs::path kept_journal(std::string_view file_name) {
        for (const auto& entry : fs::directory_iterator(switch_data_folder())) {
            if (entry.path().filename().string().starts_with(std::string(file_name) + ".broken-")) return entry.path();
        }
        return {};
    }

    TempFolder dir;
    fs::path a_ini = dir / "app" / "a.ini";
    fs::path prof = dir / "app" / "prof";
    fs::path e_ini = dir / "editor" / "e.ini";
    fs::path precious = dir / "elsewhere" / "precious.txt";
    std::vector<Program> programs;
    State state;
    SwitchJournal journal;
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// What config.json says now is nothing a journal's undo needs: the set it switched to that config.json
// no longer has, or that is its first set now; a program it no longer has; a target that is another
// program's now, or none, or one of another kind. The journal as written is carried out: nothing of
// its switch was done, and nothing changes.
TEST_F(DamagedJournal, TheJournalAsWrittenIsCarriedOut) {
    struct Written {
        const char* name;
        std::function<void(const DamagedJournal&, SwitchJournal&)> change;
    };
    const Written cases[] = {
        {"the set it switched to", [](const auto&, SwitchJournal&) {}},
        {"a set config.json does not have", [](const auto&, SwitchJournal& j) { j.change.active_set = 99; }},
        {"the first set now", [](const auto&, SwitchJournal& j) { j.change.active_set = 4; }},
        {"a program config.json does not have", [](const auto&, SwitchJournal& j) { j.change.program = 42; }},
        {"another program's target",
         [](const DamagedJournal& f, SwitchJournal& j) {
             j.items[0] = ItemPlan{8, f.e_ini, TargetKind::File, true, {}, {}, {}};
             j.items[0].add_step(PlannedStep::Kind::Copy, (f.dir / "dark.ini").native(),
                                 managed_path(f.e_ini, new_suffix).native());
         }},
        {"a target config.json does not have", [](const DamagedJournal& f, SwitchJournal& j) { j.items[0].live = f.precious; }},
        {"a file target now a folder", [](const auto&, SwitchJournal& j) { j.items[0].kind = TargetKind::Folder; }},
    };
    for (const Written& c : cases) {
        const std::string context = c.name;
        SwitchJournal written = journal;
        c.change(*this, written);
        write_text(switch_data_folder() / journal_file_name, serialize_journal(written));
        const auto tree = snapshot(dir.path());
        const auto opened = SwitchSession::open(switch_context());
        ASSERT_TRUE(opened) << context << ": " << opened.error();
        EXPECT_EQ(opened.value().recovered(),
                  std::vector<std::string>{"An interrupted switch to \u201cB\u201d for Game was undone; the files are "
                                           "as they were before it."})
            << context;
        EXPECT_EQ(snapshot(dir.path()), tree) << context;
        EXPECT_FALSE(journal_left()) << context;
        EXPECT_TRUE(kept_journal(journal_file_name).empty()) << context;
    }
}

struct Damage {
    const char* name;
    std::function<std::string(const DamagedJournal&, SwitchJournal)> text;
};

// Each one leads a trusting recovery to a file it must not touch, or to a number it cannot hold.
class JournalDamage : public DamagedJournal, public ::testing::WithParamInterface<Damage> {};

TEST_P(JournalDamage, IsKeptAsideWithNothingChanged) {
    const std::string text = GetParam().text(*this, journal);
    for (std::string_view file_name : {journal_file_name, placed_journal_file_name})
        expect_left_as_it_is(text, file_name, std::string(GetParam().name) + " as " + std::string(file_name));
}

// The journal's steps of the file target: copy to "new", swap it with the live file, rename "new"
// (now the file that was live) to "old".
PlannedStep& step(SwitchJournal& journal, std::size_t item, std::size_t index) {
    return journal.items.at(item).steps.at(index);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JournalDamage,
    ::testing::Values(
        Damage{"empty", [](const auto&, auto) { return std::string(); }},
        Damage{"not_an_object", [](const auto&, auto) { return std::string("[1, 2]"); }},
        Damage{"cut_short", [](const auto&, auto j) { const auto t = serialize_journal(j); return t.substr(0, t.size() / 2); }},
        Damage{"unknown_format", [](const auto&, auto j) { return replaced(serialize_journal(j), "\"format\":2", "\"format\":3"); }},
        Damage{"negative_program", [](const auto&, auto j) { return replaced(serialize_journal(j), "\"program\":1", "\"program\":-1"); }},
        Damage{"fraction", [](const auto&, auto j) { return replaced(serialize_journal(j), "\"program\":1", "\"program\":1.0"); }},
        Damage{"huge_number", [](const auto&, auto j) { return replaced(serialize_journal(j), "\"program\":1", "\"program\":1e300"); }},
        Damage{"id_beyond_32_bits", [](const auto&, auto j) { return replaced(serialize_journal(j), "\"target\":2", "\"target\":4294967298"); }},
        Damage{"a_staged_copy_without_inode", [](const auto&, auto j) {
            return replaced(serialize_journal(j), "\"new_folders\"", "\"staged\":[2049,0],\"new_folders\""); }},
        Damage{"a_staged_copy_named_by_text", [](const auto&, auto j) {
            return replaced(serialize_journal(j), "\"new_folders\"", "\"staged\":\"2049:12\",\"new_folders\""); }},
        Damage{"id_as_text", [](const auto&, auto j) { return replaced(serialize_journal(j), "\"target\":2", "\"target\":\"2\""); }},
        Damage{"no_items", [](const auto&, auto j) { j.items.clear(); return serialize_journal(j); }},
        Damage{"one_target_twice", [](const auto&, auto j) { j.items.push_back(j.items[0]); return serialize_journal(j); }},
        Damage{"staged_over_the_backup", [](const auto& f, auto j) {
            step(j, 0, 0).to = j.items[0].named(managed_path(f.a_ini, backup_suffix).native()); return serialize_journal(j); }},
        Damage{"the_users_file_moved_aside", [](const auto& f, auto j) { step(j, 0, 1).from = j.items[0].named(f.precious.native()); return serialize_journal(j); }},
        Damage{"moved_onto_the_users_file", [](const auto& f, auto j) { step(j, 0, 1).to = j.items[0].named(f.precious.native()); return serialize_journal(j); }},
        Damage{"the_backup_put_live", [](const auto& f, auto j) {
            step(j, 0, 1) = {PlannedStep::Kind::Rename, j.items[0].named(managed_path(f.a_ini, backup_suffix).native()),
                             j.items[0].named(f.a_ini.native())};
            return serialize_journal(j); }},
        Damage{"a_marker_over_the_users_file", [](const auto& f, auto j) {
            j.items[0].steps.insert(j.items[0].steps.begin(),
                                    {PlannedStep::Kind::Marker, {}, j.items[0].named(f.precious.native())});
            return serialize_journal(j); }},
        Damage{"a_kept_name_of_a_wrong_number", [](const auto& f, auto j) {
            step(j, 0, 1).to = j.items[0].named(managed_path(f.a_ini, backup_suffix).native() + "-01");
            return serialize_journal(j); }},
        Damage{"a_folder_made_elsewhere", [](const auto& f, auto j) {
            j.items[0].new_folders = {f.precious.parent_path()}; return serialize_journal(j); }},
        Damage{"folders_made_that_do_not_lead_to_the_managed_folder", [](const auto& f, auto j) {
            j.items[0].new_folders = {f.dir / "elsewhere", managed_folder_of(f.a_ini)}; return serialize_journal(j); }},
        Damage{"write_lent_to_the_users_folder", [](const auto& f, auto j) {
            j.lent.folders.push_back({f.precious.parent_path(), 0555, 1, 1}); return serialize_journal(j); }},
        Damage{"write_given_to_everyone", [](const auto& f, auto j) {
            j.lent.folders.push_back({f.a_ini.parent_path(), 0777, 1, 1}); return serialize_journal(j); }},
        Damage{"a_mode_out_of_range", [](const auto& f, auto j) {
            j.lent.folders.push_back({f.a_ini.parent_path(), 0555, 1, 1});
            return replaced(serialize_journal(j), ",365,", ",4294967295,"); }},
        // Every journal this program writes says which write permission it took, if none.
        Damage{"without_its_write_loans", [](const auto&, auto j) {
            return replaced(serialize_journal(j), ",\"lent_write\":{\"folders\":[],\"copies\":[]}", ""); }},
        Damage{"write_taken_from_a_file_target", [](const auto& f, auto j) { j.lent.copies.push_back(f.a_ini); return serialize_journal(j); }},
        // A short planted journal: its one copy, undone, would delete the only backup.
        Damage{"planted", [](const auto& f, auto) {
            return "{\"format\":1,\"program\":1,\"program_name\":\"Game\",\"active_set\":5,\"set_name\":\"A\",\"items\":[{"
                   "\"target\":2,\"live\":\"" + f.a_ini.string() + "\",\"folder\":false,\"set_version\":false,"
                   "\"new_folders\":[],\"steps\":[[\"copy\",\"x\",\"" + managed_path(f.a_ini, backup_suffix).string() +
                   "\"]]}]}"; }}),
    testing::case_name);

// An emptied journal beside helpers a switch leaves next to a kept original (A's copy moved aside, the
// earlier backup moved aside): the original is kept as the backup, so the journal is set aside, and
// the message names the helpers, which stay as they are for the next switch of the target to keep.
TEST_F(DamagedJournal, HelpersBesideAKeptOriginalAreNamedWhenTheJournalIsSetAside) {
    const fs::path old = managed_path(a_ini, old_suffix), earlier = managed_path(a_ini, backup_old_suffix);
    write_text(old, "A");
    write_text(earlier, "an earlier original");
    write_text(switch_data_folder() / journal_file_name, "");
    const auto tree = snapshot(dir.path());
    const auto said = said_of_journal(SwitchSession::open(switch_context()));
    ASSERT_TRUE(said);
    EXPECT_TRUE(said->starts_with("An interrupted switch was left as it is (")) << *said;
    EXPECT_TRUE(said->ends_with("; nothing was changed. Helper files of the switch stay as they are: " + old.string() +
                                ", " + earlier.string() + "."))
        << *said;
    EXPECT_EQ(snapshot(dir.path()), tree);
    EXPECT_FALSE(journal_left());
}

// The elevated run works for one program and keeps its journals in a folder of that program's: a
// journal of another found there is left as it is.
TEST_F(DamagedJournal, AJournalOfAnotherProgramIsRefusedWhenOneProgramIsAllowed) {
    const fs::path journals = switch_data_folder() / "switch-journal.elevated-7";
    fs::create_directories(journals);
    const CoreContext elevated{system_clock(),
                               switch_context().files,
                               testing::unrequested_termination(),
                               switch_data_folder(),
                               std::make_unique<TextLanguage>(UiLanguage::English),
                               journals};
    expect_left_as_it_is(serialize_journal(journal), journal_file_name, "only Editor", editor, elevated);
    EXPECT_TRUE(fs::is_empty(journals));
}

// Random damage to the bytes of a real journal: whatever is made of it, no file changes.
TEST_F(DamagedJournal, RandomlyDamagedBytesChangeNothing) {
    const std::string text = serialize_journal(journal);
    const auto tree = snapshot(dir.path());
    std::mt19937 random(29);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = text;
        for (int flips = 1 + round % 3; flips > 0; --flips)
            damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
        write_text(switch_data_folder() / journal_file_name, damaged);
        (void)SwitchSession::open(switch_context());
        ASSERT_EQ(snapshot(dir.path()), tree) << "round " << round << ": " << damaged;
        for (const auto& entry : fs::directory_iterator(switch_data_folder())) {
            if (entry.path().filename().string().starts_with("switch-journal.")) fs::remove(entry.path());
        }
    }
}

}  // namespace
}  // namespace quendrel::testing
