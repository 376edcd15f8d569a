#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillfen::standin {

// Failures a test injects into named host members ("Worksheets.Add",
// "FileSystem.CopyFile", ...): while armed, the member raises the given
// error instead of doing its work, as the real host does when it refuses.
//
// Every member checks here first, so this is also where calls are counted,
// by member name: on a real host each of them crosses the automation
// boundary, and the counts show what an action costs there. Checking a
// member allocates nothing once it has been counted and no fault is armed.
class Faults {
public:
    // times < 0: until cleared.
    void Fail(const std::string& member, long number, std::string description, int times = -1);
    void Clear(std::string_view member);
    void ClearAll() {
        armed_.clear();
        Regate();
    }
    bool Armed(std::string_view member) const { return !armed_.empty() && armed_.find(member) != armed_.end(); }
    // Whether any fault is armed at all.
    bool AnyArmed() const { return !armed_.empty(); }
    // Nothing armed and calls counted: a call needs nothing but its count.
    bool Open() const { return gate_ == 0; }
    // Counts the call, then raises the armed error of the member, if any.
    void Check(std::string_view member) {
        Count(member);
        if (!armed_.empty()) RaiseArmed(member);
    }
    // The same for a member named by a string literal, the usual case: the
    // literal's address finds its counter.
    template <size_t N>
    void Check(const char (&member)[N]) {
        CountLiteral(member, N - 1);
        if (!armed_.empty()) RaiseArmed(std::string_view(member, N - 1));
    }
    // One member's counter, found once: a member asked of every shape in a
    // scan (its place and size) then costs an addition a call.
    class Counter {
    public:
        // Counts the call, then raises the member's armed error, if any.
        void Check() const {
            if (faults_->gate_ == 0) {
                ++*count_;
                return;
            }
            if (faults_->quiet_ == 0) ++*count_;
            if (!faults_->armed_.empty()) faults_->RaiseArmed(faults_->names_[index_]);
        }
        // Counts the call when the faults are Open.
        void CountOpen() const { ++*count_; }
        // Counts `n` calls made while the faults were Open.
        void CountOpen(long n) const { *count_ += n; }

    private:
        friend class Faults;
        Counter(Faults& faults, size_t index) : faults_(&faults), index_(index), count_(&faults.counts_[index]) {}
        Faults* faults_;
        size_t index_;
        long* count_;  // counts_ never moves what it holds
    };
    Counter CounterOf(std::string_view member) { return Counter(*this, SlowIndex(member)); }
    // Counts the call of a member that cannot be made to fail.
    void Count(std::string_view member);
    template <size_t N>
    void Count(const char (&member)[N]) {
        CountLiteral(member, N - 1);
    }
    // Counts a call of the member named by the text at `name`, which lives
    // as long as the program (a literal).
    void CountLiteral(const char* name, size_t size) {
        if (quiet_ > 0) return;
        const Recent& r = recent_[Slot(name)];
        // The first call of a member takes the long way, out of line: the
        // members asked of every shape in a scan stay a few instructions.
        const size_t index = r.data == name && r.size == size && r.literal ? r.index : RememberLiteral(name, size);
        ++counts_[index];
    }
    // While one is alive, calls are not counted: what the stand-in does with
    // the members itself (the user's typing, a shape finding its cell) is no
    // call of the add-in's.
    class Quiet {
    public:
        explicit Quiet(Faults& faults) : faults_(faults) {
            ++faults_.quiet_;
            faults_.Regate();
        }
        ~Quiet() {
            --faults_.quiet_;
            faults_.Regate();
        }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        Faults& faults_;
    };
    // Raises the error armed for the member of one object ("member@object"),
    // if any; the call was counted by Check.
    void CheckOn(std::string_view member, std::string_view object) {
        if (!armed_.empty()) RaiseArmedOn(member, object);
    }

    // Calls per member since the start or the last ResetCalls, by name;
    // members not called since are left out.
    std::map<std::string, long> Calls() const;
    long CallsOf(std::string_view member) const;
    long TotalCalls() const;
    void ResetCalls();

private:
    struct Fault {
        long number;
        std::string description;
        int times;
    };
    void Raise(std::map<std::string, Fault, std::less<>>::iterator it);
    void RaiseArmed(std::string_view member);
    void RaiseArmedOn(std::string_view member, std::string_view object);
    size_t SlowIndex(std::string_view member);
    [[gnu::noinline]] size_t RememberLiteral(const char* name, size_t size);
    static size_t Slot(const char* name) {
        const auto address = reinterpret_cast<std::uintptr_t>(name);
        return ((address >> 3) ^ (address >> 11)) % kRecent;
    }

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Members are numbered on their first call. A small table keyed by the
    // name's address finds the number without hashing the name: a literal's
    // address is its own for good; any other text is compared to be sure.
    struct Recent {
        const char* data = nullptr;
        size_t size = SIZE_MAX;  // matches no text: the slot is empty
        size_t index = 0;
        bool literal = false;
    };
    static constexpr size_t kRecent = 512;
    std::map<std::string, Fault, std::less<>> armed_;
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> index_;
    std::vector<std::string_view> names_;  // by number; views of index_'s keys
    std::deque<long> counts_;              // by number
    std::array<Recent, kRecent> recent_{};
    int quiet_ = 0;
    // Not zero while calls go uncounted or a fault is armed: one test
    // tells a call it has nothing but its count to do.
    int gate_ = 0;
    void Regate() { gate_ = (quiet_ != 0 ? 1 : 0) | (armed_.empty() ? 0 : 2); }
};

}  // namespace quillfen::standin
