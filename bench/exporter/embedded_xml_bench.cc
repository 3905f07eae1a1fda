// The cost of a value written as embedded XML against the same text escaped:
// the builder's own check (xml_fragment.h) and, for the choice it stands
// for, libxml2 parsing the same fragment as an element's content. Each
// reports bytes per second; compare the ratios of one run.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <string>

#include "exporter/markup_escape.h"
#include "vornet/exporter/xml_fragment.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"

namespace {

using vornet::Text;

// A short fragment as a column of formatted text holds, and a long one of
// many elements, attributes and references.
Text Fragment(int repeats) {
  Text text;
  for (int i = 0; i < repeats; ++i) {
    text +=
        u"<p class=\"note\">Order <b>42</b> shipped &amp; paid; see <a href='x?id=1'>it</a>"
        u"</p><!-- n --><br/>";
  }
  return text;
}

void Escape(benchmark::State& state) {
  const Text text = Fragment(static_cast<int>(state.range(0)));
  vornet::TextBuffer out;
  for (auto _ : state) {
    out.clear();
    vornet::Replacements replacements;
    vornet::AppendMarkup(text, vornet::MarkupContext::kContent, vornet::MarkupCharset::kUnicode,
                         out, replacements);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * 2));
}

void CheckAndCopy(benchmark::State& state) {
  const Text text = Fragment(static_cast<int>(state.range(0)));
  vornet::XmlFragmentChecker checker;
  vornet::TextBuffer out;
  for (auto _ : state) {
    out.clear();
    const vornet::FragmentCheck check = checker.Check(text);
    if (!check.well_formed) state.SkipWithError("not well-formed");
    out.Append(text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * 2));
}

void Libxml2(benchmark::State& state) {
  const Text text = Fragment(static_cast<int>(state.range(0)));
  std::string document;
  for (auto _ : state) {
    // The value reaches the parser as UTF-8 inside an element, and no DTD
    // or entity is loaded.
    document = "<r>";
    document += vornet::ToUtf8(text);
    document += "</r>";
    xmlDocPtr doc =
        xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) state.SkipWithError("not well-formed");
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * 2));
}

BENCHMARK(Escape)->Arg(1)->Arg(50);
BENCHMARK(CheckAndCopy)->Arg(1)->Arg(50);
BENCHMARK(Libxml2)->Arg(1)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
