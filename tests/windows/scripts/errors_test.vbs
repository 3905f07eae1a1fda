' Each error of XML_ERRS as a script sees it, with its number and
' description, and the dispatch machinery's own errors.
Dim x
Set x = NewVornet()
On Error Resume Next

Set x.CurrentRecordset = Host
CheckError "CurrentRecordset with no recordset", 30000, "ADODB Recordset required"
Set x.CurrentRecordset = Nothing
CheckError "CurrentRecordset with Nothing", 30000, "ADODB Recordset required"

x.AddRecordset
CheckError "AddRecordset with nothing bound", 30010, _
  "You must first set the CurrentRecordset property to an open and connected ADODB.Recordset"
x.AddRow
CheckError "AddRow with nothing bound", 30010, _
  "You must first set the CurrentRecordset property to an open and connected ADODB.Recordset"

Set x.CurrentRecordset = Host.Recordset("closed")
CheckError "CurrentRecordset that cannot open", 30020, _
  "Recordset must be opened and connected to a Record Source"
x.AddRecordset
CheckError "AddRecordset on the kept recordset that cannot open", 30020, _
  "Recordset must be opened and connected to a Record Source"

x.PersistXML
CheckError "PersistXML without a file name", 30030, _
  "You need to specify a file name by setting the OutputFile property"

x.OutputDirectory = Host.TempDir & "no such folder"
x.OutputFile = "out.xml"
x.PersistXML
CheckError "PersistXML into a missing folder", 30040, "Invalid file name"

x.AddDisconnectedField "object", Host
CheckError "AddDisconnectedField of an object without a default value", 30050, _
  "Value cannot be written to an XML file"

x.AddDisconnectedField "list", Array(1, 2)
CheckError "AddDisconnectedField of an array", 30050, "Value cannot be written to an XML file"
CheckEqual "a refused value leaves the document", x.XML, "<?xml version=""1.0""?>" & vbCrLf

x.NoSuchMember
CheckError "a member the interface lacks", 438, "Object doesn't support this property or method"
