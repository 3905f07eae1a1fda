// Text helpers of the script host: UTF-8 for the console, whole files read
// as bytes, and UTF-8 decoded into 16-bit text.
#ifndef VORNET_TESTS_WINDOWS_HOST_HOST_TEXT_H_
#define VORNET_TESTS_WINDOWS_HOST_HOST_TEXT_H_

#include <string>

// The UTF-8 form of a NUL-terminated wide text; "" for null.
std::string Utf8(const wchar_t* text);

// The file's bytes; false when it cannot be opened.
bool ReadWholeFile(const wchar_t* path, std::string& bytes);

// UTF-8 bytes as wide text.
std::wstring FromUtf8(const std::string& bytes);

#endif  // VORNET_TESTS_WINDOWS_HOST_HOST_TEXT_H_
