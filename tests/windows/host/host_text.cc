/*
 * Asks the platform for the converted length first and converts into a buffer of exactly that size
 * second, while files are read in binary mode so that line ends stay as stored.
 */
#include "host_text.h"

#include <windows.h>

#include <cstdio>

std::string Utf8(const wchar_t* text) {
  if (text == nullptr) return std::string();
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The length counts the terminator: U+00E9 gives 3, two bytes and the NUL that resize drops
  // below. 1 means empty text and 0 a failed conversion.
  if (length <= 1) return std::string();
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

// Appends to bytes without clearing it first, so callers pass an empty string.
bool ReadWholeFile(const wchar_t* path, std::string& bytes) {
  FILE* file = _wfopen(path, L"rb");
  if (file == nullptr) return false;
  char buffer[4096];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, count);
  std::fclose(file);
  return true;
}

std::wstring FromUtf8(const std::string& bytes) {
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  std::wstring out(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, out.data(), length);
  return out;
}
