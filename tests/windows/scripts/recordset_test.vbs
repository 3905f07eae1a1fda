' Whole recordsets, rows and fields over the test recordset, compared with
' the Linux build's document from the same calls
' (golden/golden_documents.cc, BuildRecordsetDocument), and where each
' export leaves the cursor.
Dim x, rs, increment
Set x = NewVornet()
Set rs = Host.Recordset("orders")
Set x.CurrentRecordset = rs
x.AddAttribute "kind", "test"
increment = True
CheckEqual "AddRecordset result", x.AddRecordset("orders", "order", increment), True
CheckEqual "AddRecordset leaves IncrementRowTag", increment, True
CheckEqual "AddRecordset leaves the cursor at the end", rs.Position, 3
x.ClearAttributes
CheckEqual "AddField over all records", x.AddField("name", True), True
Set rs = Host.Recordset("orders")
Set x.CurrentRecordset = rs
CheckEqual "AddRow result", x.AddRow("single"), True
CheckEqual "AddRow leaves the cursor", rs.Position, 0
CheckEqual "AddField of the current record", x.AddField("NAME"), True
CheckEqual "AddRow with RowName left out", x.AddRow(), True
CheckEqual "AddRecordset with every argument left out", x.AddRecordset(), True
CheckEqual "XML", x.XML, Host.ReadUtf8(Host.DataDir & "recordset.xml")

' No record: False, and nothing written.
Dim before
Set x.CurrentRecordset = Host.Recordset("empty")
before = x.XML
CheckEqual "AddRecordset of no record", x.AddRecordset("none", "row"), False
CheckEqual "AddRecordset of no record writes nothing", x.XML, before
CheckEqual "AddRow at EOF", x.AddRow("row"), False

' A recordset that fails half way: its own error reaches the script, and the
' rows written before it stay.
Set x = NewVornet()
Set x.CurrentRecordset = Host.Recordset("failing")
On Error Resume Next
x.AddRecordset "orders", "order"
CheckError "a failing MoveNext", -2147467259, "The provider failed on the third record"
On Error GoTo 0
CheckEqual "rows before the failure stay", InStr(x.XML, "<id>2</id>") > 0, True
CheckEqual "no row after the failure", InStr(x.XML, "<id>3</id>"), 0
