#pragma once

namespace quillfen {

// The user's regional separators, as the host's conversions and formats see
// them. Defaults are the United States settings.
struct VbLocale {
    char decimalSeparator = '.';
    char thousandsSeparator = ',';
    char dateSeparator = '/';
    char timeSeparator = ':';
};

}  // namespace quillfen
