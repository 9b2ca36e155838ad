#pragma once
// The steps of one target's plan: each creates one entry, renames one, or swaps two.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quendrel {

// An entry a step names. Nearly all are the target's own: its live path, the set's version it copies,
// or one of its helpers in the managed folder, a helper kept beside under "-N" being that helper with
// its number. Their paths follow from the live path and are spelled only when used: a switch of many
// targets holds several steps per target. A path that is none of these (a journal may name anything)
// is kept as its text.
struct StepEntry {
    enum class Kind : std::uint8_t { None, Live, Version, Staged, Old, Backup, BackupOld, Absent, AbsentOld, Text };
    Kind kind = Kind::None;
    // A helper's "-N" (0: the helper itself); of a Text, where the plan keeps its text.
    std::uint32_t number = 0;
    bool operator==(const StepEntry&) const = default;
};

struct PlannedStep {
    enum class Kind : std::uint8_t {
        Copy,    // copies `from` (the version wanted) to `to`
        Marker,  // writes `to` as an empty file
        Rename,  // renames `from` to `to`, where nothing is
        Exchange  // swaps `from` (the staged copy) and `to` (the live entry) in one step
    };
    Kind kind = Kind::Rename;
    StepEntry from;
    StepEntry to;
    bool operator==(const PlannedStep&) const = default;
};

// A switch of many targets holds all their plans at once, and most plans have three steps (the copy,
// the copy swapped with the live entry, the entry it replaced moved aside): those are kept in the plan
// itself, and only a plan of more steps keeps them apart. Read like a std::vector.
class PlannedSteps {
public:
    using value_type = PlannedStep;
    using iterator = PlannedStep*;
    using const_iterator = const PlannedStep*;

    PlannedSteps() = default;
    PlannedSteps(const PlannedSteps& other) { *this = other; }
    PlannedSteps(PlannedSteps&&) noexcept = default;
    PlannedSteps& operator=(const PlannedSteps& other) {
        if (this == &other) return *this;
        near_ = other.near_;
        count_ = other.count_;
        far_ = other.far_ ? std::make_unique<std::vector<PlannedStep>>(*other.far_) : nullptr;
        return *this;
    }
    PlannedSteps& operator=(PlannedSteps&&) noexcept = default;

    PlannedStep* begin() { return far_ ? far_->data() : near_.data(); }
    const PlannedStep* begin() const { return far_ ? far_->data() : near_.data(); }
    PlannedStep* end() { return begin() + size(); }
    const PlannedStep* end() const { return begin() + size(); }
    std::size_t size() const { return far_ ? far_->size() : count_; }
    bool empty() const { return size() == 0; }

    PlannedStep& operator[](std::size_t i) { return begin()[i]; }
    const PlannedStep& operator[](std::size_t i) const { return begin()[i]; }
    PlannedStep& at(std::size_t i) {
        if (i >= size()) throw std::out_of_range("PlannedSteps::at");
        return begin()[i];
    }
    PlannedStep& back() { return end()[-1]; }
    const PlannedStep& back() const { return end()[-1]; }

    void push_back(const PlannedStep& step) {
        if (!far_ && count_ < near_.size()) {
            near_[count_++] = step;
            return;
        }
        if (!far_) far_ = std::make_unique<std::vector<PlannedStep>>(near_.begin(), near_.begin() + count_);
        far_->push_back(step);
    }
    PlannedStep* insert(const PlannedStep* at, const PlannedStep& step) {
        const std::ptrdiff_t index = at - begin();
        push_back(step);
        std::rotate(begin() + index, end() - 1, end());
        return begin() + index;
    }

    // Removes the steps for which `remove` holds, keeping the order of the others.
    template <class Predicate>
    friend std::size_t erase_if(PlannedSteps& steps, Predicate remove) {
        PlannedStep* kept_end = std::remove_if(steps.begin(), steps.end(), remove);
        const std::size_t removed = static_cast<std::size_t>(steps.end() - kept_end);
        if (steps.far_) {
            steps.far_->resize(steps.far_->size() - removed);
        } else {
            steps.count_ = static_cast<std::uint8_t>(steps.count_ - removed);
        }
        return removed;
    }

    bool operator==(const PlannedSteps& other) const { return std::ranges::equal(*this, other); }

private:
    std::array<PlannedStep, 3> near_{};
    std::uint8_t count_ = 0;  // of near_, while there is no far_
    std::unique_ptr<std::vector<PlannedStep>> far_;  // all the steps, once there are more than near_ holds
};

}  // namespace quendrel
