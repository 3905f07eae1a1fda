' Wine's own recordset library, for what it implements: a recordset built in
' memory with one row is bound through Recordset21 and exported; an ADO
' object that is no recordset is refused.
Dim rs, x
Set rs = CreateObject("ADODB.Recordset")
rs.Fields.Append "id", 3, 4
rs.Fields.Append "name", 202, 20
rs.Open
rs.AddNew
rs.Fields("id").Value = 1
rs.Fields("name").Value = "one"

Set x = NewVornet()
Set x.CurrentRecordset = rs
CheckEqual "AddRecordset of one row", x.AddRecordset("rs", "row"), True
CheckEqual "XML", x.XML, "<?xml version=""1.0""?>" & vbCrLf & "<rs>" & vbCrLf & "<row>" & vbCrLf & _
  "<id>1</id>" & vbCrLf & "<name>one</name>" & vbCrLf & "</row>" & vbCrLf & "</rs>" & vbCrLf

On Error Resume Next
Set x.CurrentRecordset = CreateObject("ADODB.Connection")
CheckError "a connection is no recordset", 30000, "ADODB Recordset required"
