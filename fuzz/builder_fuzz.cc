// clsVornet driven by call sequences decoded from the input, against an
// oracle: a field line from AddDisconnectedField is exactly the expected
// "<name>text</name>" line (CDATA-wrapped when asked, "]]>" split), the body
// never shrinks except through Clear, which empties it, a call that raises
// leaves the body as it was, and after PersistXML the file holds exactly the
// encoded document text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "vornet/vornet.h"

namespace {

using vornet::Text;
using vornet::Value;
using vornet::fuzz::FuzzInput;

// Half the draws come from a fixed table of awkward names: inner and outer spaces, an empty name,
// one containing "]]>" and one outside ASCII. The rest are up to 12 raw bytes decoded as UTF-8.
// The argument of Below must match the number of table entries.
Text Name(FuzzInput& input) {
  static const char16_t* const kNames[] = {u"id", u"a b", u" Row ", u"", u"x]]>y", u"n\u00e9"};
  if (input.Byte() & 1) return kNames[input.Below(6)];
  return vornet::FromUtf8(input.Bytes(12));
}

// The first byte picks the kind and the branch then reads only what that kind needs. On exhausted
// input Below gives 0, so the value is Null. A new kind needs its own case and a higher limit,
// which changes how existing inputs decode.
Value AnyValue(FuzzInput& input) {
  switch (input.Below(10)) {
    case 0:
      return Value::Null();
    case 1:
      return Value::FromInteger(input.Raw<std::int64_t>());
    case 2:
      return Value::FromDouble(input.Raw<double>());
    case 3:
      return Value::FromBoolean(input.Byte() & 1);
    case 4:
      return Value::FromDate(input.Raw<double>());
    case 5:
      return Value::FromCurrency(input.Raw<std::int64_t>());
    case 6: {
      const std::string bytes = input.Bytes(16);
      return Value::FromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    case 7:
      return Value::FromError(input.Raw<std::int32_t>());
    case 8:
      return Value();  // Empty
    default:
      return Value::FromText(vornet::FromUtf8(input.Bytes(24)));
  }
}

// The line AddDisconnectedField writes outside the markup mode.
Text ExpectedFieldLine(const Text& name, const Text& content, bool cdata) {
  Text line = u"<" + name + u">";
  if (cdata) {
    Text wrapped;
    // Inside CDATA the "]]>" is cut after its brackets: "a]]>b" becomes "a]]]]><![CDATA[>b".
    // Adding 2 to i and then the loop's own increment skip all three characters. Near the end
    // compare sees fewer than three characters and so cannot match.
    for (std::size_t i = 0; i < content.size(); ++i) {
      if (content.compare(i, 3, u"]]>") == 0) {
        wrapped += u"]]]]><![CDATA[>";
        i += 2;
      } else {
        wrapped += content[i];
      }
    }
    line += u"<![CDATA[" + wrapped + u"]]>";
  } else {
    line += content;
  }
  return line + u"</" + name + u">\r\n";
}

// Builds zero to three fields and zero to three rows. Each row holds exactly one value per field,
// but the kinds are drawn without regard to the declared field types, so mismatched values reach
// the builder too.
std::shared_ptr<vornet::MemoryRecordset> SomeRows(FuzzInput& input) {
  auto recordset = std::make_shared<vornet::MemoryRecordset>();
  const unsigned fields = input.Below(4);
  static const std::int32_t kTypes[] = {vornet::adInteger, vornet::adVarWChar, vornet::adDouble,
                                        vornet::adBoolean, vornet::adBinary};
  for (unsigned f = 0; f < fields; ++f) recordset->AppendField(Name(input), kTypes[input.Below(5)]);
  const unsigned rows = input.Below(4);
  for (unsigned r = 0; r < rows; ++r) {
    std::vector<Value> values;
    for (unsigned f = 0; f < fields; ++f) values.push_back(AnyValue(input));
    recordset->AddRow(std::move(values));
  }
  return recordset;
}

// Binary mode keeps the carriage returns and each encoded byte as written, which the exact
// comparison after PersistXML needs. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string& OutputPath() {
  // The process id keeps fuzzer processes running side by side from overwriting each other's file.
  // The path is built once and stays the same for the life of the process.
  static const std::string path = "/tmp/vornet-builder-fuzz-" + std::to_string(::getpid()) + ".xml";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  // The code page is chosen again for each input, so a result does not depend on the input that
  // ran before it.
  vornet::SetAnsiCodePage(input.Byte() & 1 ? vornet::kCodePageUtf8 : vornet::kCodePageWindows1252);
  vornet::clsVornet builder;
  // Follows the last setting passed to Markup. The exact field line is checked only while this is
  // false, because ExpectedFieldLine models only that mode.
  bool markup = false;
  Text before = builder.XML();
  for (int step = 0; step < 64 && !input.empty(); ++step) {
    const unsigned call = input.Below(12);
    bool raised = false;
    try {
      switch (call) {
        case 0:
          builder.TagStart(Name(input));
          break;
        case 1:
          builder.TagEnd();
          break;
        case 2: {
          const Text name = Name(input);
          // The first name is read in a statement of its own because C++ leaves the order of
          // evaluating arguments open. The same input thus gives the same two names with any
          // compiler.
          builder.AddAttribute(name, Name(input));
          break;
        }
        case 3:
          builder.ClearAttributes();
          break;
        case 4:
          builder.CData(input.Byte() & 1 ? vornet::True : vornet::False);
          break;
        case 5: {
          const Text name = Name(input);
          const Value value = AnyValue(input);
          Text content;
          bool has_text = true;
          try {
            // Null is not passed to ToText: its content stays empty and has_text stays true, so a
            // Null field is expected as an element with empty content. An XmlError here only
            // records that the value has no text.
            if (!value.IsNull()) content = vornet::ToText(value);
          } catch (const vornet::XmlError&) {
            has_text = false;
          }
          builder.AddDisconnectedField(name, value);
          // Reached only if AddDisconnectedField returned normally. When it raises, control goes
          // to the outer catch and this check is passed over.
          if (!has_text) std::abort();  // a value without text must raise
          if (!markup &&
              builder.XML() !=
                  before + ExpectedFieldLine(name, content, builder.CData() == vornet::True)) {
            std::abort();
          }
          break;
        }
        case 6:
          builder.Clear();
          if (builder.XML() != Text(vornet::clsVornet::DeclarationLine())) std::abort();
          // Clear is the one call that may shrink the body, so the new baseline is taken here and
          // continue skips the checks after the switch, which would reject the shorter text.
          before = builder.XML();
          continue;
        case 7: {
          auto rows = SomeRows(input);
          builder.CurrentRecordset(rows);
          if (input.Byte() & 1) {
            builder.AddRecordset(Name(input), Name(input),
                                 input.Byte() & 1 ? vornet::True : vornet::False);
          } else {
            builder.AddRow(Name(input));
          }
          break;
        }
        case 8:
          builder.AddField(Name(input), input.Byte() & 1 ? vornet::True : vornet::False);
          break;
        case 9: {
          builder.OutputFile(vornet::FromUtf8(OutputPath()));
          builder.PersistXML();
          const Text document = builder.XML();
          const std::u16string_view declaration = vornet::clsVornet::DeclarationLine();
          // The file differs from XML() only in its first line, so the in-memory declaration is
          // cut off and the persisted one put in its place. The result is then encoded by
          // AppendAnsi and compared byte for byte with the file.
          const Text persisted =
              Text(builder.PersistedDeclarationLine()) + document.substr(declaration.size());
          std::string encoded;
          vornet::AppendAnsi(persisted.data(), persisted.size(), encoded);
          if (ReadAll(OutputPath()) != encoded) std::abort();
          break;
        }
        case 10:
          markup = input.Byte() & 1;
          builder.Markup({.well_formed = markup});
          break;
        default:
          (void)builder.XML();
          break;
      }
    } catch (const vornet::XmlError&) {
      raised = true;
    }
    const Text after = builder.XML();
    // A raise leaves the body as it was, except where a call is documented
    // to keep what it appended before the failure (a row, a whole recordset,
    // and the start tag of TagStart past the attribute limit).
    if (raised && call != 7 && call != 8 && call != 0 && after != before) std::abort();
    // Outside Clear, the body only grows at its end.
    if (after.compare(0, before.size(), before) != 0) std::abort();
    // Also done after a raise, so whatever a permitted partial append left behind becomes the
    // baseline for the next step.
    before = after;
  }
  ::unlink(OutputPath().c_str());
  return 0;
}
