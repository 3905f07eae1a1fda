/*
 * Decides whether a text can stand as element content: well-formed, with its prefixes declared
 * either outside or in the text itself. Check hands the text to a Reader, which moves forward
 * through it and throws a Fault at the first offence; Check turns that into a failed result with
 * the offset. Two stacks carry the state, the open elements and the namespace bindings, and each
 * open element remembers how many bindings came before its own, so that closing it drops them. The
 * Reader and its stacks are reused from one check to the next, so a checker handles one text at a
 * time.
 */
#include "vornet/exporter/xml_fragment.h"

#include <utility>

#include "vornet/exporter/xml_names.h"
#include "runtime/utf16.h"

namespace vornet {
namespace {

constexpr std::u16string_view kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";
constexpr std::u16string_view kXmlnsNamespace = u"http://www.w3.org/2000/xmlns/";

// Thrown as an exception by the Reader and caught by Check. The offset counts UTF-16 units from
// the start of the text, and what points at a string literal, so it stays valid after the throw.
struct Fault {
  std::size_t offset;
  const char* what;
};

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

}  // namespace

// One pass over the text; each Read* consumes a construct from at or
// raises Fault.
class XmlFragmentChecker::Reader {
 public:
  explicit Reader(const Declarations& declared) {
    // The prefix xml is bound without a declaration. What is bound in this constructor lies below
    // outer_bindings_ and stays across reads. Bindings are views, so the declared strings must
    // outlive the Reader.
    bindings_.push_back({u"xml", kXmlNamespace});
    for (const auto& [prefix, uri] : declared) bindings_.push_back({prefix, uri});
    outer_bindings_ = bindings_.size();
  }

  void Read(std::u16string_view text) {
    text_ = text;
    at_ = 0;
    // A read that threw leaves its bindings and open elements behind, with views into the earlier
    // text, so both are cut back before they are looked at.
    bindings_.resize(outer_bindings_);
    open_.clear();
    while (at_ < text_.size()) {
      const char16_t c = text_[at_];
      if (c == u'<') {
        ReadMarkup();
      } else if (c == u'&') {
        ReadReference();
      } else if (c == u']' && text_.substr(at_, 3) == u"]]>") {
        throw Fault{at_, "\"]]>\" in text"};
      } else {
        ReadCharacter();
      }
    }
    // The innermost open element is reported: with b opened inside a and neither closed, the
    // offset is that of b.
    if (!open_.empty()) throw Fault{open_.back().start, "an element that is not closed"};
  }

 private:
  struct Binding {
    std::u16string_view prefix;  // "" for the default namespace
    std::u16string_view uri;
  };
  struct Open {
    std::size_t start;  // of "<"
    std::u16string_view name;
    std::size_t bindings;  // bindings_.size() before its declarations
  };
  struct Attribute {
    std::u16string_view name;
    std::size_t at;
  };

  // at_ may equal the text's size but must not pass it, as substr would throw. At the end of the
  // text the answer is false for a non-empty what.
  bool Ahead(std::u16string_view what) const { return text_.substr(at_, what.size()) == what; }

  void Expect(std::u16string_view what, const char* fault) {
    if (!Ahead(what)) throw Fault{at_, fault};
    at_ += what.size();
  }

  // One character XML allows, as it stands; returns it.
  char32_t ReadCharacter() {
    const char16_t c = text_[at_];
    if (IsHighSurrogate(c) && at_ + 1 < text_.size() && IsLowSurrogate(text_[at_ + 1])) {
      // A surrogate pair is one character over two units; a half without its partner is refused
      // below. Callers make sure that at_ is inside the text.
      at_ += 2;
      return CodePointOfPair(c, text_[at_ - 1]);
    }
    if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || IsHighSurrogate(c) ||
        IsLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
      throw Fault{at_, "a character that XML does not allow"};
    }
    ++at_;
    return c;
  }

  void SkipSpaces() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }

  // A QName: an NCName, or two joined by ":".
  std::u16string_view ReadName() {
    const std::size_t start = at_;
    bool first = true;
    bool colon = false;
    while (at_ < text_.size()) {
      const std::size_t here = at_;
      if (text_[at_] == u':') {
        if (first || colon) throw Fault{at_, "a name that is no qualified name"};
        colon = true;
        // The part after the colon must start like a name of its own: "a:b" passes, while "a:1"
        // stops at the digit with first still set and is refused after the loop.
        first = true;
        ++at_;
        continue;
      }
      const char16_t c = text_[at_];
      char32_t code = c;
      std::size_t units = 1;
      if (IsHighSurrogate(c) && at_ + 1 < text_.size() && IsLowSurrogate(text_[at_ + 1])) {
        code = CodePointOfPair(c, text_[at_ + 1]);
        units = 2;
      }
      if (!IsNcNameCharacter(code, first)) {
        if (first && here == start) throw Fault{at_, "a name expected"};
        break;
      }
      first = false;
      at_ += units;
    }
    if (first) throw Fault{at_, "a name that is no qualified name"};
    return text_.substr(start, at_ - start);
  }

  static std::u16string_view PrefixOf(std::u16string_view name) {
    const std::size_t colon = name.find(u':');
    return colon == std::u16string_view::npos ? std::u16string_view() : name.substr(0, colon);
  }

  bool Declared(std::u16string_view prefix) const {
    for (std::size_t i = bindings_.size(); i-- > 0;) {
      if (bindings_[i].prefix == prefix) return true;
    }
    return false;
  }

  std::u16string_view UriOf(std::u16string_view prefix) const {
    // Searched from the back, so a declaration on an inner element hides an outer one of the same
    // prefix.
    for (std::size_t i = bindings_.size(); i-- > 0;) {
      if (bindings_[i].prefix == prefix) return bindings_[i].uri;
    }
    return u"";
  }

  void ReadMarkup() {
    // The longer openings are tried first, because "<!" would match comments and CDATA sections
    // too and refuse them.
    if (Ahead(u"<!--")) return ReadComment();
    if (Ahead(u"<![CDATA[")) return ReadCData();
    if (Ahead(u"<!")) throw Fault{at_, "a declaration (DOCTYPE, ENTITY)"};
    if (Ahead(u"<?")) return ReadProcessingInstruction();
    if (Ahead(u"</")) return ReadEndTag();
    ReadStartTag();
  }

  void ReadComment() {
    const std::size_t start = at_;
    // Skipping the whole opening keeps its dashes from serving as part of the closing: "<!-->" is
    // still an open comment.
    at_ += 4;
    while (true) {
      if (at_ >= text_.size()) throw Fault{start, "a comment that is not closed"};
      if (Ahead(u"--")) {
        // Two dashes are allowed only as the start of the closing, so "--->" is refused too.
        if (!Ahead(u"-->")) throw Fault{at_, "\"--\" in a comment"};
        at_ += 3;
        return;
      }
      ReadCharacter();
    }
  }

  void ReadCData() {
    const std::size_t start = at_;
    at_ += 9;
    while (!Ahead(u"]]>")) {
      if (at_ >= text_.size()) throw Fault{start, "a CDATA section that is not closed"};
      ReadCharacter();
    }
    at_ += 3;
  }

  void ReadProcessingInstruction() {
    const std::size_t start = at_;
    at_ += 2;
    const std::u16string_view target = ReadName();
    if (target.find(u':') != std::u16string_view::npos) {
      throw Fault{start + 2, "a processing instruction target with a colon"};
    }
    // Setting bit 0x20 lowers ASCII letters, so the target xml is refused in any mix of cases; the
    // length test lets xml-stylesheet through.
    if (target.size() == 3 && (target[0] | 0x20) == u'x' && (target[1] | 0x20) == u'm' &&
        (target[2] | 0x20) == u'l') {
      throw Fault{start, "an XML declaration"};
    }
    if (!Ahead(u"?>")) {
      if (at_ >= text_.size() || !IsSpace(text_[at_])) {
        throw Fault{at_, "a processing instruction target followed by no space"};
      }
      while (!Ahead(u"?>")) {
        if (at_ >= text_.size()) throw Fault{start, "a processing instruction that is not closed"};
        ReadCharacter();
      }
    }
    at_ += 2;
  }

  // A reference in text or in an attribute value: one of the five
  // predefined entities, or a character reference to a character XML allows.
  void ReadReference() {
    const std::size_t start = at_;
    ++at_;
    if (Ahead(u"#")) {
      ++at_;
      const bool hex = Ahead(u"x");
      if (hex) ++at_;
      char32_t code = 0;
      std::size_t digits = 0;
      while (at_ < text_.size() && text_[at_] != u';') {
        const char16_t c = text_[at_];
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        if (digit < 0) throw Fault{start, "a character reference that is malformed"};
        code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        // Tested after each digit, which also keeps code from overflowing: it is at most 0x10FFFF
        // before the next multiplication, and sixteen times that fits in 32 bits. For "x41" it
        // goes 4, then 4 * 16 + 1 = 65.
        if (code > 0x10FFFF) throw Fault{start, "a character reference beyond Unicode"};
        ++digits;
        ++at_;
      }
      if (digits == 0 || at_ >= text_.size()) {
        throw Fault{start, "a character reference that is malformed"};
      }
      ++at_;
      const bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                           (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                           code >= 0x10000;
      if (!allowed) throw Fault{start, "a reference to a character that XML does not allow"};
      return;
    }
    for (std::u16string_view entity : {u"amp;", u"lt;", u"gt;", u"apos;", u"quot;"}) {
      if (Ahead(entity)) {
        at_ += entity.size();
        return;
      }
    }
    throw Fault{start, "a reference to an entity other than amp, lt, gt, apos, quot"};
  }

  void ReadEndTag() {
    const std::size_t start = at_;
    at_ += 2;
    const std::u16string_view name = ReadName();
    SkipSpaces();
    Expect(u">", "an end tag that is not closed");
    if (open_.empty()) throw Fault{start, "an end tag without its start tag"};
    // Names are compared as written, prefix included, so two prefixes bound to one namespace do
    // not match.
    if (open_.back().name != name) throw Fault{start, "an end tag that does not match"};
    bindings_.resize(open_.back().bindings);
    open_.pop_back();
  }

  void ReadStartTag() {
    const std::size_t start = at_;
    ++at_;
    const std::u16string_view name = ReadName();
    // Taken before the attributes are read, since ReadAttribute adds this tag's declarations to
    // bindings_.
    const std::size_t bindings_before = bindings_.size();
    attributes_.clear();
    while (true) {
      const std::size_t before_space = at_;
      SkipSpaces();
      if (at_ >= text_.size()) throw Fault{start, "a start tag that is not closed"};
      if (Ahead(u">") || Ahead(u"/>")) break;
      if (at_ == before_space) throw Fault{at_, "attributes not apart"};
      ReadAttribute();
    }
    // Prefixes are resolved once the tag's own declarations are known.
    if (!Declared(PrefixOf(name)) && !PrefixOf(name).empty()) {
      throw Fault{start, "an element prefix that is not declared"};
    }
    for (std::size_t i = 0; i < attributes_.size(); ++i) {
      const std::u16string_view prefix = PrefixOf(attributes_[i].name);
      if (prefix == u"xmlns" || attributes_[i].name == u"xmlns") continue;
      if (!prefix.empty() && !Declared(prefix)) {
        throw Fault{attributes_[i].at, "an attribute prefix that is not declared"};
      }
      // Names written alike were already refused by ReadAttribute; this finds p:x and q:x with
      // both prefixes bound to one namespace. The compared rests start at the colon, ":x" here. An
      // attribute without a prefix is in no namespace and cannot clash with a prefixed one.
      for (std::size_t j = 0; j < i; ++j) {
        const std::u16string_view other = PrefixOf(attributes_[j].name);
        if (prefix.empty() || other.empty() || other == u"xmlns") continue;
        if (attributes_[j].name.substr(other.size()) == attributes_[i].name.substr(prefix.size()) &&
            UriOf(other) == UriOf(prefix) && !UriOf(prefix).empty()) {
          throw Fault{attributes_[i].at, "an attribute given twice in one namespace"};
        }
      }
    }
    if (Ahead(u"/>")) {
      at_ += 2;
      // An empty-element tag never enters open_, so its declarations are dropped at once.
      bindings_.resize(bindings_before);
      return;
    }
    ++at_;
    open_.push_back({start, name, bindings_before});
  }

  void ReadAttribute() {
    const std::size_t start = at_;
    const std::u16string_view name = ReadName();
    for (const Attribute& attribute : attributes_) {
      if (attribute.name == name) throw Fault{start, "an attribute given twice"};
    }
    attributes_.push_back({name, start});
    SkipSpaces();
    Expect(u"=", "an attribute without \"=\"");
    SkipSpaces();
    if (at_ >= text_.size() || (text_[at_] != u'"' && text_[at_] != u'\'')) {
      throw Fault{at_, "an attribute value without quotes"};
    }
    const char16_t quote = text_[at_++];
    const std::size_t value_start = at_;
    while (true) {
      if (at_ >= text_.size()) throw Fault{start, "an attribute value that is not closed"};
      const char16_t c = text_[at_];
      if (c == quote) break;
      if (c == u'<') throw Fault{at_, "\"<\" in an attribute value"};
      if (c == u'&') {
        ReadReference();
      } else {
        ReadCharacter();
      }
    }
    const std::u16string_view value = text_.substr(value_start, at_ - value_start);
    ++at_;
    if (name == u"xmlns") {
      if (value == kXmlNamespace || value == kXmlnsNamespace) {
        throw Fault{start, "a reserved namespace made the default"};
      }
      // An empty value is accepted here and takes the default namespace away; for a prefix it is
      // refused below.
      bindings_.push_back({u"", value});
    } else if (PrefixOf(name) == u"xmlns") {
      const std::u16string_view prefix = name.substr(6);
      if (prefix == u"xmlns") throw Fault{start, "the prefix xmlns declared"};
      if (value.empty()) throw Fault{start, "a prefix declared with an empty namespace"};
      // The two comparisons must agree: the prefix xml goes only with its own namespace, and that
      // namespace only with xml. Declaring xml with its own namespace therefore passes.
      if ((prefix == u"xml") != (value == kXmlNamespace) || value == kXmlnsNamespace) {
        throw Fault{start, "a reserved namespace or prefix rebound"};
      }
      bindings_.push_back({prefix, value});
    }
  }

  // The names in open_ and attributes_ are views into this text, so they may be used only while
  // Read runs.
  std::u16string_view text_;
  std::size_t at_ = 0;
  std::vector<Binding> bindings_;
  std::size_t outer_bindings_ = 0;
  std::vector<Open> open_;
  std::vector<Attribute> attributes_;
};

// The Reader is built from the member, as the parameter has been moved from.
XmlFragmentChecker::XmlFragmentChecker(Declarations declared)
    : declared_(std::move(declared)), reader_(std::make_unique<Reader>(declared_)) {}
// The destructor and the moves are defined here because unique_ptr needs the complete Reader to
// destroy it, and the class is completed above.
XmlFragmentChecker::~XmlFragmentChecker() = default;
XmlFragmentChecker::XmlFragmentChecker(XmlFragmentChecker&&) noexcept = default;
XmlFragmentChecker& XmlFragmentChecker::operator=(XmlFragmentChecker&&) noexcept = default;

FragmentCheck XmlFragmentChecker::Check(std::u16string_view text) {
  try {
    reader_->Read(text);
  } catch (const Fault& fault) {
    return {false, fault.offset, fault.what};
  }
  return {};
}

}  // namespace vornet
