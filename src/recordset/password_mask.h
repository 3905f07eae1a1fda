// Passwords inside connection texts: the URI form (scheme://user:secret@host),
// a password query parameter (?password=secret) and keyword forms
// (password=secret, PWD=secret; values quoted with '...' or {...} included).
// A source keeps them out of every message it raises, and a program masks
// them wherever it shows a connection text.
#ifndef VORNET_RECORDSET_PASSWORD_MASK_H_
#define VORNET_RECORDSET_PASSWORD_MASK_H_

#include <string>
#include <string_view>
#include <vector>

namespace vornet {

// The text with every password replaced by "***".
std::string MaskPasswords(std::string_view connection);

// The passwords in the text, as written and percent-decoded.
std::vector<std::string> PasswordsIn(std::string_view connection);

// The message with every occurrence of each secret replaced by "***".
std::string WithoutSecrets(std::string message, const std::vector<std::string>& secrets);

}  // namespace vornet

#endif  // VORNET_RECORDSET_PASSWORD_MASK_H_
