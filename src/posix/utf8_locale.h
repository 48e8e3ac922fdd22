#pragma once

namespace configqx {

// Whether the locale that the environment names for characters is UTF-8:
// the first set of LC_ALL, LC_CTYPE and LANG, as setlocale() would pick
// it, has the character set UTF-8 after its dot ("C.UTF-8", "de_DE.utf8").
// Read from the name alone: loading the locale would bring its tables and
// half the C library into memory for this one answer.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace configqx
