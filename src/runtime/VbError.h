#pragma once

#include <stdexcept>
#include <string>

namespace quillfen {

// The one error type of the system. The host raises errors as a number and a
// description; product code raises its own the same way (9999 marks an error
// that has already been reported).
class VbError : public std::runtime_error {
public:
    VbError(long number, std::string description)
        : std::runtime_error(description), number_(number), description_(std::move(description)) {}

    long Number() const noexcept { return number_; }
    const std::string& Description() const noexcept { return description_; }
    void SetDescription(std::string description) { description_ = std::move(description); }

private:
    long number_;
    std::string description_;
};

// Error numbers used across the system.
namespace vberr {
constexpr long kInvalidProcedureCall = 5;
constexpr long kOverflow = 6;
constexpr long kSubscriptOutOfRange = 9;
constexpr long kDivisionByZero = 11;
constexpr long kTypeMismatch = 13;
constexpr long kUserBreak = 18;
constexpr long kBadFileName = 52;
constexpr long kFileNotFound = 53;
constexpr long kBadFileMode = 54;
constexpr long kFileAlreadyOpen = 55;
constexpr long kFileExists = 58;
constexpr long kDiskFull = 61;
constexpr long kPermissionDenied = 70;
constexpr long kPathFileAccess = 75;
constexpr long kPathNotFound = 76;
constexpr long kObjectNotSet = 91;
constexpr long kObjectRequired = 424;
constexpr long kNotSupported = 438;
constexpr long kInvalidPicture = 481;
constexpr long kApplicationDefined = 1004;
constexpr long kCancelled = 32755;
constexpr long kAlreadyReported = 9999;
}  // namespace vberr

}  // namespace quillfen
