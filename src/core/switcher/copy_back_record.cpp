/*
 * Saves the copy-backs under way as one JSON text in the data folder and reads them back. A single
 * record is written as a flat object with format 1. Two or more are written under format 2, as a
 * "copy_backs" array whose entries each have that flat shape, and parse_copy_back_records accepts
 * either form. Writing an empty list removes the file instead. Parsing rejects the whole text when
 * any entry fails: a missing or mistyped field, an identity number that is not unsigned, a set
 * file that is not absolute, or a helper or kept name that does not lie beside it.
 */
#include "switcher/copy_back_record.h"

#include <cerrno>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "model/data_file.h"
#include "model/safe_write.h"
#include "paths/path_parts.h"

namespace quendrel {
namespace {

using nlohmann::ordered_json;
// One copy-back as it was written before a record could list more; entries of a list are written alike.
constexpr int record_format = 1;
// Used by write_copy_back_records only when more than one record is listed.
constexpr int list_format = 2;

// A name of an entry beside the set's file that this program makes: the file's name, a dot and more,
// and nothing that leads elsewhere.
bool beside(const std::filesystem::path& set_file, const std::string& name) {
    // Example: for set file /home/u/a.conf the prefix is "a.conf.", so "a.conf.copy" passes, while
    // "a.conf." (nothing after the dot), "b.conf.x" and "a.conf.x/../y" fail.
    const std::string prefix = name_of(set_file).native() + ".";
    return name.size() > prefix.size() && name.starts_with(prefix) && name.find('/') == std::string::npos;
}

ordered_json document_of(const CopyBackRecord& record) {
    ordered_json document{{"format", record_format},
                          {"set_file", record.set_file.native()},
                          {"helper", record.helper},
                          {"kept", record.kept},
                          {"keep", record.keep}};
    // The flags are written only when true; record_of reads a missing flag as false, so an absent
    // flag and a false one read back the same.
    if (record.copy_is_another_version) document["copy_is_another_version"] = true;
    if (record.copy_not_from_set_file) document["copy_not_from_set_file"] = true;
    if (record.set_file_identity) {
        document["device"] = record.set_file_identity->device;
        document["inode"] = record.set_file_identity->inode;
        // A birth of zero or less is left out and reads back as 0, the value for a file system
        // that keeps none.
        if (record.set_file_identity->born_ns > 0) document["born"] = record.set_file_identity->born_ns;
    }
    return document;
}

// Throws nlohmann::json::exception where a field is missing or of another type.
std::optional<CopyBackRecord> record_of(const ordered_json& document) {
    CopyBackRecord record;
    // at() throws on a missing key and get() throws on another type; parse_copy_back_records
    // catches both.
    record.set_file = document.at("set_file").get<std::string>();
    record.helper = document.at("helper").get<std::string>();
    record.kept = document.at("kept").get<std::string>();
    record.keep = document.at("keep").get<bool>();
    record.copy_is_another_version = document.value("copy_is_another_version", false);
    record.copy_not_from_set_file = document.value("copy_not_from_set_file", false);
    if (document.contains("device")) {
        const ordered_json& device = document.at("device");
        const ordered_json& inode = document.at("inode");
        // A "device" without an "inode" throws at at(); either one negative, fractional or not a
        // number rejects the record.
        if (!device.is_number_unsigned() || !inode.is_number_unsigned()) return std::nullopt;
        record.set_file_identity = EntryIdentity{device.get<std::uint64_t>(), inode.get<std::uint64_t>()};
        // Records written before the birth time was kept have none.
        if (document.contains("born")) {
            const ordered_json& born = document.at("born");
            if (!born.is_number_unsigned()) return std::nullopt;
            // Only positive births are written, so the unsigned value read back fits the signed
            // field.
            record.set_file_identity->born_ns = static_cast<std::int64_t>(born.get<std::uint64_t>());
        }
    }
    // A path ending in "/" has an empty name and is refused. The helper and kept names must each
    // pass beside(), so a record can name nothing outside the set file's folder.
    const bool sound = record.set_file.is_absolute() && !name_of(record.set_file).empty() &&
                       beside(record.set_file, record.helper) && beside(record.set_file, record.kept);
    if (!sound) return std::nullopt;
    return record;
}

}  // namespace

// The removal's outcome is not reported, so an empty list always returns success.
IoStatus write_copy_back_records(const CoreContext& core, const CopyBackRecords& records) {
    if (records.empty()) {
        remove_copy_back_record(core);
        return {};
    }
    ordered_json document;
    if (records.size() == 1) {
        document = document_of(records.front());
    } else {
        document = ordered_json{{"format", list_format}, {"copy_backs", ordered_json::array()}};
        for (const CopyBackRecord& record : records) document["copy_backs"].push_back(document_of(record));
    }
    std::string text;
    try {
        text = document.dump(2) + "\n";
    } catch (const nlohmann::json::exception&) {
        return IoStatus::failure(IoError{EILSEQ});  // a path that is not UTF-8
    }
    return write_data_file(core.files, core.data_folder, copy_back_record_file_name, text);
}

Result<std::optional<std::string>> read_copy_back_record_text(const CoreContext& core) {
    return read_data_file(core.files, core.language(), core.data_folder / copy_back_record_file_name);
}

std::optional<CopyBackRecords> parse_copy_back_records(std::string_view text) {
    // With exceptions turned off, malformed text yields a discarded value instead of throwing.
    const ordered_json document = ordered_json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    try {
        // A missing "format" throws and is caught below. A format that is not a number compares
        // unequal to both formats, so it ends in none.
        if (document.at("format") == record_format) {
            auto record = record_of(document);
            if (!record) return std::nullopt;
            return CopyBackRecords{std::move(*record)};
        }
        if (document.at("format") != list_format) return std::nullopt;
        CopyBackRecords records;
        // A missing "copy_backs" throws and is caught. An empty array returns an empty list, not
        // none.
        for (const ordered_json& entry : document.at("copy_backs")) {
            // One bad entry rejects the whole list rather than being dropped.
            auto record = entry.is_object() ? record_of(entry) : std::nullopt;
            if (!record) return std::nullopt;
            records.push_back(std::move(*record));
        }
        return records;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

void remove_copy_back_record(const CoreContext& core) {
    // A failure to remove is ignored.
    best_effort(core.files.remove_file(core.data_folder / copy_back_record_file_name));
}

}  // namespace quendrel
