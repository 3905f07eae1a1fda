' Checks shared by the tests. A failed check is reported through Host.Fail
' and the script goes on, so one run shows every failure; an unexpected
' error stops the script and the host reports it with its line.
Option Explicit

' Numbers of different widths count as equal (a recordset's Long against a
' literal's Integer); otherwise the types must match.
Function IsNumber(value)
  Select Case VarType(value)
    Case vbInteger, vbLong, vbSingle, vbDouble, vbCurrency, vbDecimal, vbByte
      IsNumber = True
    Case Else
      IsNumber = False
  End Select
End Function

Sub CheckEqual(what, actual, expected)
  If TypeName(actual) <> TypeName(expected) And Not (IsNumber(actual) And IsNumber(expected)) Then
    Host.Fail what & ": expected a " & TypeName(expected) & ", got a " & TypeName(actual)
  ElseIf actual <> expected Then
    Host.Fail what & ": expected [" & expected & "], got [" & actual & "]"
  End If
End Sub

' Byte strings (Host.ReadBytes) compared whole; the message names the
' first byte that differs.
Sub CheckBytes(what, actual, expected)
  Dim i
  If actual = expected Then Exit Sub
  For i = 1 To Len(expected)
    If Mid(actual, i, 1) <> Mid(expected, i, 1) Then Exit For
  Next
  Host.Fail what & ": " & Len(actual) & " bytes instead of " & Len(expected) & _
            ", first difference at byte " & i
End Sub

' After a statement run under On Error Resume Next: the error it raised.
Sub CheckError(what, number, description)
  If Err.Number <> number Or Err.Description <> description Then
    Host.Fail what & ": expected error " & number & " """ & description & """, got " & _
              Err.Number & " """ & Err.Description & """"
  End If
  Err.Clear
End Sub

Function NewVornet()
  Set NewVornet = CreateObject("Vornet.clsVornet")
End Function
