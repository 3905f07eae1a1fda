' A document of tags, attributes, CDATA and disconnected fields, compared
' with the one the Linux build makes from the same calls
' (golden/golden_documents.cc, BuildDocument), in memory and as a file.

' The script is UTF-8, which the host decodes (Wine's engine lacks ChrW).
' Arguments go through variables, so they pass by reference as a client's
' variables do, and must come back unchanged.
Sub BuildDocument(x)
  Dim tag, name, value
  tag = "catalog"
  x.TagStart tag
  CheckEqual "TagStart leaves TagName", tag, "catalog"
  name = "id"
  value = "7"
  x.AddAttribute name, value
  CheckEqual "AddAttribute leaves AttName", name, "id"
  CheckEqual "AddAttribute leaves AttValue", value, "7"
  x.AddAttribute "title", "a b"
  x.TagStart "item"
  x.ClearAttributes
  name = "text"
  value = "hello é Ω"
  CheckEqual "AddDisconnectedField result", x.AddDisconnectedField(name, value), True
  CheckEqual "AddDisconnectedField leaves FieldName", name, "text"
  CheckEqual "AddDisconnectedField leaves Value", value, "hello é Ω"
  x.AddDisconnectedField "integer", 42
  x.AddDisconnectedField "long", 100000
  x.AddDisconnectedField "real", 1.5
  x.AddDisconnectedField "third", 1 / 3
  x.AddDisconnectedField "single", CSng(0.1)
  x.AddDisconnectedField "money", CCur(12.3456)
  x.AddDisconnectedField "when", DateSerial(2026, 12, 22) + TimeSerial(14, 15, 34)
  x.AddDisconnectedField "flag", True
  x.AddDisconnectedField "empty", Empty
  x.AddDisconnectedField "null", Null
  x.CData = True
  x.AddDisconnectedField "markup", "x < y && z"
  x.CData = False
  x.TagEnd
  x.TagStart "  spaced name  "
  x.TagEnd
End Sub

Dim x, p, dir
Set x = NewVornet()
BuildDocument x
CheckEqual "XML", x.XML, Host.ReadUtf8(Host.DataDir & "document.xml")

' The same document persisted while "catalog" is still open.
Set p = NewVornet()
BuildDocument p
dir = Host.TempDir
p.OutputDirectory = Left(dir, Len(dir) - 1)
p.OutputFile = "persisted.xml"
CheckEqual "OutputFile composes the path", p.OutputFile, dir & "persisted.xml"
CheckEqual "PersistXML result", p.PersistXML(), True
CheckEqual "XML with the end tags PersistXML wrote", p.XML, _
           Host.ReadUtf8(Host.DataDir & "document.xml") & "</catalog>" & vbCrLf
' The file holds that text in the system's code page, as the platform
' converts it (the conversion itself is checked with known bytes elsewhere).
CheckBytes "persisted bytes", Host.ReadBytes(dir & "persisted.xml"), Host.AnsiBytes(p.XML)
