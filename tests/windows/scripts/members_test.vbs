' Every member reached by name: the property round trips, the switches that
' store what they are given, and the members that empty the document or
' the attributes.
Dim x
Set x = NewVornet()

CheckEqual "OutputFile starts empty", x.OutputFile, ""
CheckEqual "OutputDirectory starts empty", x.OutputDirectory, ""
x.OutputDirectory = "C:\out"
x.OutputFile = "a.xml"
CheckEqual "OutputDirectory", x.OutputDirectory, "C:\out"
CheckEqual "OutputFile composed", x.OutputFile, "C:\out\a.xml"
x.OutputFile = "D:\b.xml"
CheckEqual "OutputFile with its own folder", x.OutputFile, "D:\b.xml"

CheckEqual "CData starts False", x.CData, False
x.CData = True
CheckEqual "CData", x.CData, True

x.AddAttribute "a", "1"
x.AddAttribute "a", "2"
x.TagStart "first"
x.ClearAttributes
x.TagStart "second"
x.TagEnd
x.TagEnd
x.TagEnd
CheckEqual "attributes and tags", x.XML, "<?xml version=""1.0""?>" & vbCrLf & _
  "<first a='1'>" & vbCrLf & "<second>" & vbCrLf & "</second>" & vbCrLf & "</first>" & vbCrLf

x.Clear
CheckEqual "Clear leaves the declaration", x.XML, "<?xml version=""1.0""?>" & vbCrLf

' The object counts as recordset only through Recordset21.
Dim rs
Set rs = Host.Recordset("orders")
Set x.CurrentRecordset = rs
x.CData = False
CheckEqual "AddField through the bound recordset", x.AddField("id"), True
CheckEqual "the field line", x.XML, "<?xml version=""1.0""?>" & vbCrLf & "<id>1</id>" & vbCrLf
