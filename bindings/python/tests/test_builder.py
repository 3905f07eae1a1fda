"""vornet.Vornet, the builder, over a cursor and with values of its own."""

import sqlite3

import pytest
import vornet


def test_a_document_built_by_hand(tmp_path, database):
    builder = vornet.Vornet()
    builder.CurrentRecordset = sqlite3.connect(database).execute(
        "SELECT id, name FROM item ORDER BY rowid")
    builder.AddAttribute("kind", "shop")
    builder.TagStart("Shop")
    builder.ClearAttributes()
    assert builder.AddRecordset("Items", "Item", True)
    builder.AddDisconnectedField("total", 5)
    builder.TagEnd()
    xml = builder.XML
    assert xml.startswith('<?xml version="1.0"?>')
    assert "<Shop kind=\"shop\">" in xml or "<Shop kind='shop'>" in xml
    assert "<Item1>" in xml and "<Item5>" in xml and "<total>5</total>" in xml
    builder.OutputDirectory = str(tmp_path)
    builder.OutputFile = "built.xml"
    assert builder.PersistXML()
    assert (tmp_path / "built.xml").read_bytes().startswith(b'<?xml version="1.0"?>')
    builder.Clear()
    assert builder.XML == '<?xml version="1.0"?>\r\n'


def test_builder_errors_are_vornet_errors():
    builder = vornet.Vornet()
    with pytest.raises(vornet.Error) as raised:
        builder.AddRecordset("A", "B")
    assert raised.value.number != 0 and raised.value.description
    with pytest.raises(TypeError):
        builder.CurrentRecordset = 5


def test_a_cursor_error_reaches_the_builders_caller():
    class Failing:
        description = [("a", None, None, None, None, None, True)]

        def fetchmany(self, size):
            raise KeyError("gone")

    builder = vornet.Vornet()
    with pytest.raises(KeyError, match="gone"):
        builder.CurrentRecordset = Failing()
