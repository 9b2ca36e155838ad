#pragma once
// A record as the records of a data folder hold it while a switch runs: tens of thousands of them are
// alive for the whole switch, so each is kept in the few bytes its numbers need. Small numbers and
// differences go as 7 bits a byte, the last byte of a number without its high bit; a file's times as
// their distances from the record's time and from one another, which are small next to the times
// themselves; the hashes, which no coding makes smaller, as their 8 bytes. The record's time is kept
// by whoever keeps the record, as the distance from a time of its own.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "switcher/fingerprint_record.h"

namespace quendrel {

void put_coded_number(std::string& out, std::uint64_t number);
// The number coded at `at`, which moves past it. Inline: the records' search reads a few at each step.
inline std::uint64_t read_coded_number(const char*& at) {
    std::uint64_t number = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        number |= std::uint64_t{byte & 0x7fu} << shift;
        if (byte < 0x80) return number;
    }
}

// A difference of two times, either way, as a small number: the arithmetic wraps, so any two times
// come back exactly.
void put_coded_difference(std::string& out, std::int64_t from, std::int64_t to);
// The time coded at `at` as its difference from `from`; `at` moves past it.
inline std::int64_t read_coded_difference(const char*& at, std::int64_t from) {
    const std::uint64_t coded = read_coded_number(at);
    const std::uint64_t difference = (coded >> 1) ^ (0 - (coded & 1));
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + difference);
}

// The files of a record of that time, coded.
void put_coded_record(std::string& out, std::int64_t taken_ns, std::span<const RecordedEntry> entries);
// The record of that time whose files are coded in `coded`, viewed where it lies.
RecordView coded_record(std::string_view coded, std::int64_t taken_ns);

// The file coded at `at`, in a record of that time; `at` moves past it.
RecordedEntry read_coded_entry(const char*& at, std::int64_t taken_ns);

}  // namespace quendrel
