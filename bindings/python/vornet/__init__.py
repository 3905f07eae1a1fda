"""Query results as XML documents, written by the Vornet library.

export() writes the result of a query as one XML document, byte for byte as
the tool ``vornet export`` writes it: from a SOURCE text (a SQLite file,
postgresql://, mysql://, odbc:), from a DB-API 2.0 cursor that has executed a
query, or from a pandas DataFrame. A SOURCE's query can be split by a key
into ranges read at once on connections of their own, or written range by
range as fragments that assemble() puts together into the same document.
Vornet is the document builder itself, for those who want its members.
Errors of the library are vornet.Error.
"""

import math as _math

from . import _vornet
from ._vornet import Error, ExportResult, UsageError, Vornet

__all__ = ["assemble", "export", "Error", "ExportResult", "UsageError", "Vornet"]


def export(source, *args, **options):
    """Write the result of a query as one XML document; return an ExportResult.

    Forms:
      export(SOURCE, query, output, **options)
          SOURCE is the text the tool takes: a SQLite file's path (str or
          os.PathLike) or sqlite:PATH, postgresql://..., mysql://...,
          mariadb://..., odbc:CONNECTION-STRING. The library reads it itself,
          without the GIL.
      export(cursor, output, **options)
          a DB-API 2.0 cursor (sqlite3, psycopg2, pymysql, pyodbc, ...) that
          has executed a query; its rows are fetched with fetchmany.
      export(dataframe, output, index=False, **options)
          a pandas DataFrame; index=True writes its index as the first
          columns.

    output is a path (str or os.PathLike: the file is replaced whole once the
    document is complete, gzip for a name ending ".gz", zstd for ".zst") or a
    binary file object with write().

    Options (the tool's, with its defaults):
      start_tag='Recordset'   the root element ('' with raw only)
      row_tag='Row'           the element of each row
      number_rows=False       Row1, Row2, ...
      cdata=False             values in CDATA sections
      attributes=None         attributes of the root: a dict or (name, value) pairs
      raw=False               names and values as they are, not escaped
                              (markup=False says the same)
      null='empty'            a NULL as 'empty' element, 'nil' (xsi:nil) or 'omit'
      invalid_chars='replace' characters XML cannot carry: 'replace' (U+FFFD) or 'error'
      values='xsd'            value forms: 'xsd' (XML Schema) or 'classic'
      encoding='utf-8'        'utf-8', 'windows-1252' or any charset that iconv
                              knows and that writes ASCII as ASCII ('koi8-r',
                              'ISO-8859-15', 'Shift_JIS', ...), or 'utf-16'
      schema=None             a path where the document's XML Schema is written
      compress=None           'gzip', 'zstd', 'none' or None (by the name: gzip
                              for .gz, zstd for .zst)
      compress_threads=0      threads that compress (0: the library's default)
    The rows' shape (the tool's --attributes, --paths, --group,
    --skip-null-rows):
      attribute_columns=None  columns written as attributes of their element,
                              a list (['*'] for every column)
      paths=False             column names as paths: '@id', 'address/city'
      groups=None             nesting, outermost first: (tag, keys) pairs such
                              as [('Customer', ['customer_id', 'name'])], or a
                              dict of them; consecutive rows with equal keys
                              share one tag element
      skip_null_rows=False    leave out a row whose columns inside the
                              outermost group are all NULL
    Namespaces, embedded XML and layout:
      namespaces=None         declared on the root: a dict or (prefix, URI)
                              pairs; the prefix '' is the default namespace
      prefix=None             the elements' prefix, one of those declared
      schema_location=None    the schema's URL for xsi:schemaLocation
      xml_columns=None        columns (a list) whose values are XML written as
                              markup; a PostgreSQL xml column is one anyway
      invalid_xml='error'     such a value that is not well-formed: 'error'
                              stops the export, 'escape' writes it as text
      newline='crlf'          line ends: 'crlf' or 'lf'
      indent=0                spaces per level of nesting, 0 to 16
    For a SOURCE only:
      params=None             a sequence of parameters (None is NULL), or a dict
                              of named ones (':name', '@name', '$name'; a bare
                              name is ':name'); values are sent as text
      connect_timeout=30      seconds; 0 waits as long as the client does
      read_timeout=0          seconds each read from a server may wait; 0 for ever
      busy_timeout=5000       milliseconds a lock is waited for
    For every export:
      jobs=0                  threads that make the rows into text: 0 as many
                              as pay (4 at most), 1 the serial export (the
                              bytes are the same); with partition_column, see
                              below
    A SOURCE's query split by a key (the tool's --partition-column and the
    options with it):
      partition_column=None   the key: an integer, numeric, date or
                              timestamp column of the result
      partitions=1            the number of ranges
      lower_bound=None        the keys to split, both or neither (an int, or
      upper_bound=None        a value as params takes it); read from the
                              data when not given
      jobs                    ranges read at once, each on its own
                              connection (default 1)
      partition=None          K (1 to partitions): write range K alone as a
                              fragment to output (a path), with its sidecar
                              output + ".fragment"; assemble() puts them together
    For a cursor or a DataFrame only:
      batch_size=1000         rows per fetchmany

    Raises vornet.Error (number, description, category, native_code) for what
    the library refuses or cannot do (vornet.UsageError, a ValueError too,
    for options it refuses, named as the tool spells them: '--indent' for
    indent, '--attributes' for attribute_columns), TypeError and ValueError
    for bad arguments, KeyboardInterrupt on Ctrl-C, and any exception that
    the cursor or the file object raises, unchanged. A file output that
    fails keeps its old content.
    """
    index = options.pop("index", None)
    if _is_dataframe(source):
        if len(args) != 1:
            raise TypeError("export(dataframe, output, **options) takes one output")
        cursor = _FrameCursor(source, bool(index))
        return _vornet.export_cursor(cursor, args[0], **options)
    if index is not None:
        raise TypeError("index is an option of a DataFrame")
    if _vornet_is_source(source):
        if len(args) != 2:
            raise TypeError("export(SOURCE, query, output, **options) takes a query and an output")
        return _vornet.export_source(source, args[0], args[1], **options)
    if len(args) != 1:
        raise TypeError("export(cursor, output, **options) takes one output")
    return _vornet.export_cursor(source, args[0], **options)


def assemble(fragments, output, schema=None):
    """Put fragments (export(..., partition=K)) together into one document;
    return an ExportResult.

    fragments is a sequence of the fragments' paths, in the order their rows
    go in the document: every part of a split once (the parts of several
    splits, one per shard say, may follow each other). Each one's sidecar
    (its path + ".fragment") says how it was made. output is a path (replaced
    whole once the document is complete, gzip when the name ends in ".gz")
    or a binary file object; schema a path where the document's XML Schema
    is written, merged from the sidecars. The document is the one that
    export() with the same split writes whole.

    Raises vornet.UsageError, naming the files, before anything is written,
    for a fragment or sidecar that is missing or cut short, fragments made
    with other options or columns than the first, and a part given twice or
    missing from its split; vornet.Error for what fails while writing;
    KeyboardInterrupt on Ctrl-C. A file output that fails keeps its old
    content.
    """
    return _vornet.assemble(fragments, output, schema)


def _vornet_is_source(source):
    return isinstance(source, (str, bytes)) or hasattr(source, "__fspath__")


def _is_dataframe(source):
    frame_type = type(source)
    return frame_type.__name__ == "DataFrame" and frame_type.__module__.startswith("pandas")


class _FrameCursor:
    """A DB-API cursor over a DataFrame's rows, read column by column in
    batches without a copy of the frame: pandas' missing values (NaN, NaT,
    None, pd.NA) read as None, numpy's scalars as their Python values, and
    description carries the Python type of each column's dtype."""

    def __init__(self, frame, index):
        import pandas

        self._pandas = pandas
        columns = []
        if index:
            names = list(frame.index.names)
            for level, name in enumerate(names):
                values = frame.index.get_level_values(level)
                label = name if name is not None else ("index" if len(names) == 1 else f"level_{level}")
                columns.append((str(label), values))
        for position, name in enumerate(frame.columns):
            columns.append((str(name), frame.iloc[:, position]))
        self._columns = columns
        self._rows = len(frame)
        self._next = 0
        self.description = [(name, self._type_of(values.dtype), None, None, None, None, True)
                            for name, values in columns]
        self.arraysize = 1000

    def _type_of(self, dtype):
        import datetime
        import decimal  # noqa: F401  (the kinds below are the module's types)

        api = self._pandas.api.types
        if api.is_bool_dtype(dtype):
            return bool
        if api.is_integer_dtype(dtype):
            return int
        if api.is_float_dtype(dtype):
            return float
        if api.is_datetime64_any_dtype(dtype):
            return datetime.datetime
        if api.is_string_dtype(dtype) and not api.is_object_dtype(dtype):
            return str
        return None  # object columns: the kind of their values

    def _values(self, values, start, stop):
        # By position: a Series' own index may be of integers.
        part = values.iloc[start:stop] if hasattr(values, "iloc") else values[start:stop]
        dtype = part.dtype
        api = self._pandas.api.types
        if api.is_datetime64_any_dtype(dtype):
            return [None if value is self._pandas.NaT else value.to_pydatetime() for value in part]
        if api.is_float_dtype(dtype) and not api.is_extension_array_dtype(dtype):
            return [None if _math.isnan(value) else value for value in part.tolist()]
        if api.is_extension_array_dtype(dtype) or api.is_object_dtype(dtype):
            return [None if _is_missing(value) else value for value in part.tolist()]
        return part.tolist()

    def fetchmany(self, size=None):
        size = self.arraysize if size is None else size
        start = self._next
        stop = min(self._rows, start + size)
        self._next = stop
        if start >= stop:
            return []
        columns = [self._values(values, start, stop) for _, values in self._columns]
        return list(zip(*columns))


def _is_missing(value):
    if value is None:
        return True
    if isinstance(value, float):
        return _math.isnan(value)
    kind = type(value).__name__
    return kind in ("NAType", "NaTType")
