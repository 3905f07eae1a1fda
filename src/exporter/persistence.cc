// The output path and writing the document to it.
#include "vornet/exporter/clsVornet.h"
#include "vornet/runtime/encoding_sink.h"
#include "vornet/runtime/file_output.h"

namespace vornet {

void clsVornet::OutputDirectory(TextArgument NewValue) { m_sOutputDirectory = NewValue.view(); }

Text clsVornet::OutputDirectory() const { return m_sOutputDirectory; }

void clsVornet::OutputFile(TextArgument NewValue) { m_sOutputFile = NewValue.view(); }

Text clsVornet::OutputFile() const {
  // Only "\" separates; a file name that holds one is a path of its own.
  if (m_sOutputFile.find(u'\\') != Text::npos || m_sOutputDirectory.empty()) {
    return m_sOutputFile;
  }
  if (m_sOutputDirectory.back() == u'\\') return m_sOutputDirectory + m_sOutputFile;
  return m_sOutputDirectory + u'\\' + m_sOutputFile;
}

Boolean clsVornet::PersistXML() {
  const Text path = OutputFile();
  if (path.empty()) throw MakeXmlError(ERR_NOFILENAME);
  std::optional<FileSink> file = FileSink::Open(path);
  if (!file.has_value()) throw MakeXmlError(ERR_FILENAME_INVALID);

  // The test is on slot 0 exactly, and the count is fixed before the first
  // TagEnd, which closes the innermost element each time.
  if (!m_aTags[0].empty()) {
    const std::size_t open_slots = m_aTags.size();
    for (std::size_t i = 0; i < open_slots; ++i) TagEnd();
  }
  // The declaration and the body are encoded as they stand rather than
  // through a copy of the whole document; the text is that of XML().
  EncodingSink text(*file, output_code_page_);
  const std::u16string_view declaration = PersistedDeclarationLine();
  text.Write(declaration.data(), declaration.size());
  for (const TextBuffer& chunk : m_sXML.chunks()) text.Write(chunk.data(), chunk.size());
  text.Flush();
  file->Close();
  return True;
}

}  // namespace vornet
