#include "switcher/switch_journal_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/ui_language.h"
#include "model/safe_write.h"
#include "switcher/plan_progress.h"
#include "switcher/switch_error.h"

namespace quendrel {
namespace {

using nlohmann::ordered_json;
using std::filesystem::path;
// 2: a version takes the live entry's place by a swap, and the journal names each staged copy before
// anything is placed. A journal of format 1, of two renames, is still read and carried out.
constexpr int journal_format = 2;
constexpr int oldest_journal_format = 1;

// "switch-journal.waiting-{id}" and one of the endings: a program's journal that waits.
constexpr std::string_view waiting_prefix = "switch-journal.waiting-";
constexpr std::string_view unplaced_ending = ".json", placed_ending = ".placed.json";

const char* step_name(PlannedStep::Kind kind) {
    switch (kind) {
        case PlannedStep::Kind::Copy: return "copy";
        case PlannedStep::Kind::Marker: return "marker";
        case PlannedStep::Kind::Rename: return "rename";
        case PlannedStep::Kind::Exchange: return "exchange";
    }
    return "";
}

// Printable ASCII but for the quote and the backslash: JSON text that is the value itself in quotes.
// Most paths are; a journal of many targets holds tens of thousands.
bool needs_no_escape(std::string_view value) {
    return std::ranges::all_of(value, [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
}

// A string as JSON text. Paths must come back byte for byte: a name that is not UTF-8 makes this
// throw, and the switch is refused before it changes anything.
void append_string(std::string& text, const std::string& value) {
    if (!needs_no_escape(value)) {
        text += ordered_json(value).dump();
        return;
    }
    text += '"';
    text += value;
    text += '"';
}

// Throws as append_string would.
void check_string(const std::string& value) {
    if (!needs_no_escape(value)) (void)ordered_json(value).dump();
}

// A path of the plan's steps as JSON text. Those that the live path spells need no escape where it
// needs none, and are written straight into the text.
void append_entry(std::string& text, const EntryPaths& paths, StepEntry entry, bool live_plain) {
    using Entry = StepEntry::Kind;
    const bool spelled_from_live = entry.kind != Entry::Version && entry.kind != Entry::Text && entry.kind != Entry::None;
    if (!spelled_from_live || !live_plain) {
        append_string(text, paths(entry));
        return;
    }
    text += '"';
    paths.append(text, entry);
    text += '"';
}

// An entry's identity as [device, inode, birth], the birth left out where its file system keeps none.
void append_identity(std::string& text, const EntryIdentity& identity) {
    text += '[';
    text += std::to_string(identity.device);
    text += ',';
    text += std::to_string(identity.inode);
    if (identity.born_ns > 0) {
        text += ',';
        text += std::to_string(identity.born_ns);
    }
    text += ']';
}

// The entries a plan saw or made besides its copy, by their names in the journal.
constexpr std::pair<StepEntry::Kind, std::string_view> seen_names[] = {{StepEntry::Kind::Live, "live"},
                                                                        {StepEntry::Kind::Backup, "backup"},
                                                                        {StepEntry::Kind::Absent, "absent"},
                                                                        {StepEntry::Kind::Staged, "staged"}};

void append_seen(std::string& text, const ItemPlan& item) {
    bool first = true;
    for (const auto& [kind, name] : seen_names) {
        const EntryIdentity identity = item.seen_at(StepEntry{kind});
        if (identity.inode == 0) continue;
        text += first ? ",\"seen\":{\"" : ",\"";
        first = false;
        text += name;
        text += "\":";
        append_identity(text, identity);
    }
    if (!first) text += '}';
}

// The items are most of a journal: written straight into its text, without a JSON tree of their own.
void append_item(std::string& text, const ItemPlan& item) {
    // Piece by piece: a text joined first would be a string of its own for every item.
    text += "{\"target\":";
    text += std::to_string(item.target_id);
    text += ",\"live\":";
    const std::string live = item.live.text();
    append_string(text, live);
    text += item.kind == TargetKind::Folder ? ",\"folder\":true" : ",\"folder\":false";
    text += item.set_version ? ",\"set_version\":true" : ",\"set_version\":false";
    if (item.fingerprint) {
        text += ",\"fingerprint\":";
        text += std::to_string(*item.fingerprint);
    }
    if (copy_identified(item)) {
        text += ",\"staged\":";
        append_identity(text, item.staged_identity);
    }
    append_seen(text, item);
    text += ",\"new_folders\":[";
    for (std::size_t i = 0; i < item.new_folders.size(); ++i) {
        if (i > 0) text += ',';
        append_string(text, item.new_folders[i].native());
    }
    text += "],\"steps\":[";
    const EntryPaths paths(item);
    const bool live_plain = needs_no_escape(live);
    for (std::size_t i = 0; i < item.steps.size(); ++i) {
        const PlannedStep& step = item.steps[i];
        text += i > 0 ? ",[\"" : "[\"";
        text += step_name(step.kind);
        text += "\",";
        append_entry(text, paths, step.from, live_plain);
        text += ',';
        append_entry(text, paths, step.to, live_plain);
        text += ']';
    }
    text += "]}";
}

// Thrown inside the reading of a journal only: any part that is not as a switch writes it.
struct Damaged {};

// A whole number in range, written as such: no sign, no fraction, no exponent.
template <class Number>
Number number_from(const ordered_json& json) {
    if (!json.is_number_unsigned() || json.get<std::uint64_t>() > std::numeric_limits<Number>::max()) throw Damaged{};
    return static_cast<Number>(json.get<std::uint64_t>());
}

std::string text_from(const ordered_json& json) {
    if (!json.is_string()) throw Damaged{};
    return json.get<std::string>();
}

bool flag_from(const ordered_json& json) {
    if (!json.is_boolean()) throw Damaged{};
    return json.get<bool>();
}

const ordered_json& array_from(const ordered_json& json) {
    if (!json.is_array()) throw Damaged{};
    return json;
}

// An identity as append_identity writes it. Journals written before the birth time was kept name an
// entry by device and inode alone, as do those of file systems that keep none.
EntryIdentity identity_from(const ordered_json& json) {
    const ordered_json& parts = array_from(json);
    if (parts.size() != 2 && parts.size() != 3) throw Damaged{};
    return {number_from<std::uint64_t>(parts.at(0)), number_from<std::uint64_t>(parts.at(1)),
            parts.size() == 3 ? number_from<std::int64_t>(parts.at(2)) : 0};
}

// A step as the journal spells it, its paths named as the item's own entries where they are.
void add_step_from(ItemPlan& item, const ordered_json& json) {
    if (array_from(json).size() != 3) throw Damaged{};
    const std::string kind = text_from(json.at(0));
    PlannedStep::Kind step_kind = PlannedStep::Kind::Rename;
    if (kind == "copy") {
        step_kind = PlannedStep::Kind::Copy;
    } else if (kind == "marker") {
        step_kind = PlannedStep::Kind::Marker;
    } else if (kind == "exchange") {
        step_kind = PlannedStep::Kind::Exchange;
    } else if (kind != "rename") {
        throw Damaged{};
    }
    item.add_step(step_kind, text_from(json.at(1)), text_from(json.at(2)));
}

ItemPlan item_from(const ordered_json& json) {
    ItemPlan item;
    item.target_id = number_from<Id>(json.at("target"));
    item.live = text_from(json.at("live"));
    item.kind = flag_from(json.at("folder")) ? TargetKind::Folder : TargetKind::File;
    item.set_version = flag_from(json.at("set_version"));
    if (json.contains("fingerprint")) item.fingerprint = number_from<Fingerprint>(json.at("fingerprint"));
    if (json.contains("staged")) {
        item.staged_identity = identity_from(json.at("staged"));
        if (!copy_identified(item)) throw Damaged{};
    }
    // Journals written before they were kept name none: what their switches moved aside for good then
    // stays.
    if (json.contains("seen")) {
        const ordered_json& seen = json.at("seen");
        if (!seen.is_object()) throw Damaged{};
        for (const auto& [kind, name] : seen_names) {
            const std::string key(name);
            if (!seen.contains(key)) continue;
            const EntryIdentity identity = identity_from(seen.at(key));
            if (identity.inode == 0) throw Damaged{};
            item.saw(StepEntry{kind}, identity);
        }
    }
    for (const auto& folder : array_from(json.at("new_folders"))) item.new_folders.emplace_back(text_from(folder));
    for (const auto& step : array_from(json.at("steps"))) add_step_from(item, step);
    return item;
}

ordered_json loans_json(const WriteLoans& loans) {
    ordered_json folders = ordered_json::array();
    for (const LentWrite& folder : loans.folders)
        folders.push_back({folder.folder.native(), folder.mode, folder.device, folder.inode, folder.born_ns});
    ordered_json copies = ordered_json::array();
    for (const path& copy : loans.copies) copies.push_back(copy.native());
    return {{"folders", folders}, {"copies", copies}};
}

WriteLoans loans_from(const ordered_json& document) {
    WriteLoans loans;
    const ordered_json& lent = document.at("lent_write");
    for (const auto& folder : array_from(lent.at("folders"))) {
        // Journals written before the birth time was kept name a folder by device and inode alone.
        const std::size_t size = array_from(folder).size();
        if (size != 4 && size != 5) throw Damaged{};
        loans.folders.push_back({text_from(folder.at(0)), number_from<std::uint32_t>(folder.at(1)),
                                 number_from<std::uint64_t>(folder.at(2)), number_from<std::uint64_t>(folder.at(3)),
                                 size == 5 ? number_from<std::int64_t>(folder.at(4)) : 0});
    }
    for (const auto& copy : array_from(lent.at("copies"))) loans.copies.emplace_back(text_from(copy));
    return loans;
}

}  // namespace

SwitchError journal_error(const CoreContext& core, const path& file, IoError error) {
    // The user's own run keeps its journals in the data folder, an elevated run where only it can write.
    if (core.journals() == core.data_folder) return data_folder_error_for(core.language(), core.data_folder, file, error);
    return switch_error_for(core.language(), file, error);
}

JournalText::JournalText(const SwitchJournal& journal) : journal_(journal) {
    ordered_json document = ordered_json::object();
    document["format"] = journal_format;
    document["program"] = journal.change.program;
    document["program_name"] = journal.change.program_name;
    document["active_set"] = journal.change.active_set ? ordered_json(*journal.change.active_set) : ordered_json(nullptr);
    document["set_name"] = journal.change.set_name;
    document["lent_write"] = loans_json(journal.lent);
    document["begun"] = std::max<std::int64_t>(journal.begun_ns, 0);
    // No indentation: a switch of many targets writes and flushes the journal before its first change.
    piece_ = document.dump();
    piece_.pop_back();  // the closing brace: the items follow
    piece_ += ",\"items\":[";
    // Every name is turned into JSON text once now, so that one that cannot be stops the writing
    // before it begins.
    for (const ItemPlan& item : journal.items) {
        check_string(item.live.text());
        for (const path& folder : item.new_folders) check_string(folder.native());
        // The steps' other paths are the live path's with plain text added.
        check_string(item.version.text());
        for (const std::string& other : item.texts) check_string(other);
    }
}

std::string_view JournalText::next() {
    if (done_) return {};
    if (started_) piece_.clear();
    started_ = true;
    while (next_item_ < journal_.items.size() && piece_.size() < piece_size) {
        if (next_item_ > 0) piece_ += ',';
        append_item(piece_, journal_.items[next_item_++]);
    }
    if (next_item_ == journal_.items.size()) {
        piece_ += "]}";
        done_ = true;
    }
    return piece_;
}

Result<SwitchJournal> parse_journal(UiLanguage language, std::string_view text) {
    const auto damaged = [language] {
        return Result<SwitchJournal>::failure(
            bilingual(language, "sein Protokoll ist beschädigt", "its journal is damaged"));
    };
    const ordered_json document = ordered_json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return damaged();
    try {
        const auto format = number_from<std::uint32_t>(document.at("format"));
        if (format < oldest_journal_format || format > journal_format) return damaged();
        SwitchJournal journal;
        journal.change.program = number_from<Id>(document.at("program"));
        journal.change.program_name = text_from(document.at("program_name"));
        if (!document.at("active_set").is_null()) journal.change.active_set = number_from<Id>(document.at("active_set"));
        journal.change.set_name = text_from(document.at("set_name"));
        for (const auto& item : array_from(document.at("items"))) journal.items.push_back(item_from(item));
        journal.lent = loans_from(document);
        // Journals written before it was kept have none.
        if (document.contains("begun")) journal.begun_ns = number_from<std::int64_t>(document.at("begun"));
        return journal;
    } catch (const Damaged&) {
        return damaged();
    } catch (const nlohmann::json::exception&) {
        return damaged();
    }
}

namespace {

// The journal's text to write, or the error of a name that cannot be written.
Result<std::unique_ptr<JournalText>, SwitchError> journal_text(const CoreContext& core, std::string_view name,
                                                               const SwitchJournal& journal) {
    try {
        return std::make_unique<JournalText>(journal);
    } catch (const nlohmann::json::exception&) {
        return Result<std::unique_ptr<JournalText>, SwitchError>::failure(
            journal_error(core, core.journals() / name, IoError{EILSEQ}));
    }
}

}  // namespace

JournalNames running_journal_names() {
    return {std::string(journal_file_name), std::string(placed_journal_file_name)};
}

JournalNames waiting_journal_names(Id program) {
    const std::string stem = std::string(waiting_prefix) + std::to_string(program);
    return {stem + std::string(unplaced_ending), stem + std::string(placed_ending)};
}

Status<SwitchError> write_journal(const CoreContext& core, const SwitchJournal& journal, const JournalNames& names) {
    auto text = journal_text(core, names.unplaced, journal);
    if (!text) return Status<SwitchError>::failure(text.error());
    if (auto written = write_data_file(core.files, core.journals(), names.unplaced, *text.value()); !written)
        return Status<SwitchError>::failure(
            journal_error(core, core.journals() / names.unplaced, written.error()));
    return {};
}

namespace {

Result<PendingDataFile, SwitchError> write_pending_journal(const CoreContext& core, std::string_view name,
                                                           const SwitchJournal& journal,
                                                           const std::set<std::uint64_t>& flushed_later) {
    using Pending = Result<PendingDataFile, SwitchError>;
    auto text = journal_text(core, name, journal);
    if (!text) return Pending::failure(text.error());
    auto written = PendingDataFile::write(core.files, core.journals(), name, *text.value(), flushed_later);
    if (!written) return Pending::failure(journal_error(core, core.journals() / name, written.error()));
    return std::move(written.value());
}

Status<SwitchError> commit_journal(const CoreContext& core, std::string_view name, PendingDataFile& pending) {
    if (auto committed = pending.commit(); !committed)
        return Status<SwitchError>::failure(journal_error(core, core.journals() / name, committed.error()));
    return {};
}

}  // namespace

Result<PendingDataFile, SwitchError> write_staged_journal(const CoreContext& core, const SwitchJournal& journal,
                                                          const std::set<std::uint64_t>& flushed_later) {
    return write_pending_journal(core, journal_file_name, journal, flushed_later);
}

Status<SwitchError> commit_staged_journal(const CoreContext& core, PendingDataFile& staged) {
    return commit_journal(core, journal_file_name, staged);
}

Result<PendingDataFile, SwitchError> write_placed_journal(const CoreContext& core, const SwitchJournal& journal,
                                                          const std::set<std::uint64_t>& flushed_later) {
    return write_pending_journal(core, placed_journal_file_name, journal, flushed_later);
}

Status<SwitchError> mark_journal_placed(const CoreContext& core, PendingDataFile& placed) {
    if (auto committed = commit_journal(core, placed_journal_file_name, placed); !committed) return committed;
    // The placed journal is found first: the other one only waits to go, and remove_journal sees to
    // it before the placed one goes.
    best_effort(core.files.remove_file(core.journals() / journal_file_name));
    return {};
}

IoStatus remove_journal(const CoreContext& core, const JournalNames& names) {
    // The placed journal last: while it is there, it is what a start after a crash finds, and it says
    // the switch is complete.
    for (const std::string& name : {names.unplaced, names.placed}) {
        auto removed = core.files.remove_file(core.journals() / name);
        if (!removed && removed.error().code != ENOENT) return removed;
    }
    return {};
}

IoResult<std::optional<FoundJournal>> find_journal(PathOps& files, const path& folder, const JournalNames& names) {
    using Found = IoResult<std::optional<FoundJournal>>;
    for (bool placed : {true, false}) {
        const path file = folder / (placed ? names.placed : names.unplaced);
        auto info = files.entry_info(file);
        if (!info) return Found::failure(info.error());
        if (info.value().type != EntryType::Missing) return Found(FoundJournal{file, placed});
    }
    return Found(std::nullopt);
}

IoResult<std::optional<FoundJournal>> find_journal(const CoreContext& core, const JournalNames& names) {
    return find_journal(core.files, core.journals(), names);
}

namespace {

// The program whose waiting journal `name` is, if it is one: the id as written, without a sign or a
// leading zero.
std::optional<Id> waiting_program(std::string_view name) {
    if (!name.starts_with(waiting_prefix)) return std::nullopt;
    name.remove_prefix(waiting_prefix.size());
    const std::size_t digits = std::min(name.find_first_not_of("0123456789"), name.size());
    const std::string_view rest = name.substr(digits);
    if (digits == 0 || (digits > 1 && name[0] == '0') || (rest != unplaced_ending && rest != placed_ending))
        return std::nullopt;
    Id program = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + digits, program);
    if (error != std::errc() || end != name.data() + digits) return std::nullopt;
    return program;
}

}  // namespace

IoResult<std::vector<Id>> programs_with_waiting_journals(FileOps& files, const path& folder) {
    using Programs = IoResult<std::vector<Id>>;
    auto opened = files.open_folder(folder);
    if (!opened) return Programs::failure(opened.error());
    auto names = files.list_folder(*opened.value());
    if (!names) return Programs::failure(names.error());
    std::vector<Id> programs;
    for (const std::string_view name : names.value()) {
        if (const auto program = waiting_program(name)) programs.push_back(*program);
    }
    std::ranges::sort(programs);
    programs.erase(std::unique(programs.begin(), programs.end()), programs.end());
    return programs;
}

namespace {

IoStatus rename_journal(const CoreContext& core, const OpenFolder& folder, const JournalNames& from, bool placed,
                        const JournalNames& to) {
    const std::string& name = placed ? from.placed : from.unplaced;
    if (auto moved = core.files.rename(folder, name, folder, placed ? to.placed : to.unplaced); !moved) return moved;
    return core.files.sync_folder(folder);
}

}  // namespace

IoStatus move_journal(const CoreContext& core, const JournalNames& from, bool placed, const JournalNames& to) {
    auto folder = core.files.open_folder(core.journals());
    if (!folder) return IoStatus::failure(folder.error());
    if (placed) {
        // The unplaced journal first: left alone it would have the switch undone.
        auto removed = core.files.remove_file(*folder.value(), from.unplaced);
        if (!removed && removed.error().code != ENOENT) return removed;
    }
    return rename_journal(core, *folder.value(), from, placed, to);
}

IoStatus move_journal_file(const CoreContext& core, const JournalNames& from, bool placed, const JournalNames& to) {
    auto folder = core.files.open_folder(core.journals());
    if (!folder) return IoStatus::failure(folder.error());
    return rename_journal(core, *folder.value(), from, placed, to);
}

}  // namespace quendrel
