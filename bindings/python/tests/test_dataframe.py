"""vornet.export over a pandas DataFrame: its dtypes as the cursor's kinds,
pandas' missing values as NULL, the index as columns when asked."""

import decimal
import io

import pandas
import pytest
import vornet

from conftest import read_rows, validate


@pytest.fixture
def frame():
    return pandas.DataFrame({
        "id": [1, 2, 3],
        "price": [1.5, float("nan"), -2.0],
        "name": ["Smith & <Sons>", None, "Zoë"],
        "vip": [True, False, True],
        "count": pandas.array([4, None, 6], dtype="Int64"),
        "joined": pandas.to_datetime(["2025-04-09 19:45:33", None, "2020-01-01"]),
        "amount": [decimal.Decimal("1.10"), decimal.Decimal("2"), None],
        "label": pandas.array(["a", pandas.NA, "c"], dtype="string"),
    }, index=pandas.Index([10, 20, 30], name="key"))


def test_dtypes_and_missing_values(frame, tmp_path):
    document = tmp_path / "frame.xml"
    result = vornet.export(frame, document, schema=tmp_path / "frame.xsd", null="nil")
    assert result.rows == 3
    rows = read_rows(document.read_bytes())
    assert rows[0] == [("id", "1"), ("price", "1.5"), ("name", "Smith & <Sons>"),
                       ("vip", "true"), ("count", "4"), ("joined", "2025-04-09T19:45:33"),
                       ("amount", "1.10"), ("label", "a")]
    assert [text for _, text in rows[1]] == ["2", "", "", "false", "", "", "2", ""]
    assert document.read_text().count('xsi:nil="true"') == 6
    validate(document, tmp_path / "frame.xsd")


def test_the_index_as_columns(frame):
    stream = io.BytesIO()
    vornet.export(frame[["id"]], stream, index=True)
    assert read_rows(stream.getvalue())[0] == [("key", "10"), ("id", "1")]
    stream = io.BytesIO()
    vornet.export(frame[["id"]], stream)
    assert read_rows(stream.getvalue())[0] == [("id", "1")]


def test_a_frame_reads_as_a_cursor_over_its_records(frame, tmp_path):
    # The same data through a cursor gives the same document.
    simple = frame[["id", "price", "name"]].fillna({"price": 0.0, "name": ""})
    stream = io.BytesIO()
    vornet.export(simple, stream)
    records = list(simple.itertuples(index=False, name=None))

    class Cursor:
        description = [(name, None, None, None, None, None, True) for name in simple.columns]

        def fetchmany(self, size, rows=[records]):  # noqa: B006
            batch, rows[0] = rows[0][:size], rows[0][size:]
            return batch

    expected = io.BytesIO()
    vornet.export(Cursor(), expected)
    assert stream.getvalue() == expected.getvalue()
