' What a script's arguments arrive as: the platform's dispatch converts each
' one to the type that the type library declares for its parameter, so a
' number given for a Boolean arrives as True (-1) or False, and a number
' given for a text arrives as its text.
Dim x, rs
Set x = NewVornet()

' Booleans from numbers and texts.
Dim booleans, i
booleans = Array(Array(5, True), Array(0, False), Array(-1, True), Array(2.5, True), _
                 Array("True", True), Array("false", False), Array("0", False), Array("7", True))
For i = 0 To UBound(booleans)
  x.CData = booleans(i)(0)
  CheckEqual "CData = " & booleans(i)(0) & " (" & TypeName(booleans(i)(0)) & ")", _
             CInt(x.CData), CInt(booleans(i)(1))
Next
On Error Resume Next
x.CData = "maybe"
CheckError "CData = ""maybe""", 13, "Type mismatch"
x.TagStart Null
CheckError "TagStart Null", 13, "Type mismatch"
On Error GoTo 0
x.CData = False

' A number as AllValues walks every record, as True does.
Set rs = Host.Recordset("orders")
Set x.CurrentRecordset = rs
CheckEqual "AddField with AllValues 1", x.AddField("id", 1), True
CheckEqual "every record written", x.XML, "<?xml version=""1.0""?>" & vbCrLf & _
  "<id>1</id>" & vbCrLf & "<id>2</id>" & vbCrLf & "<id>3</id>" & vbCrLf
CheckEqual "the cursor at the end", rs.Position, 3

' A number as IncrementRowTag numbers the rows.
x.Clear
CheckEqual "AddRecordset with IncrementRowTag 2", x.AddRecordset("", "r", 2), True
CheckEqual "numbered rows", InStr(x.XML, "<r1>") > 0 And InStr(x.XML, "<r3>") > 0, True

' Numbers for texts arrive as their text.
x.Clear
x.TagStart 12
x.AddAttribute "n", 1.5
x.TagStart "inner"
x.AddDisconnectedField 3, 2.5
x.OutputFile = 7
CheckEqual "OutputFile = 7", x.OutputFile, "7"
CheckEqual "numbers as names and values", x.XML, "<?xml version=""1.0""?>" & vbCrLf & _
  "<12>" & vbCrLf & "<inner n='1.5'>" & vbCrLf & "<3>2.5</3>" & vbCrLf
