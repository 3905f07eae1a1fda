import os
from typing import (Any, BinaryIO, Mapping, Optional, Protocol, Sequence, Tuple, TypedDict, Union,
                    Unpack, overload)

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]

class _Writable(Protocol):
    def write(self, data: bytes, /) -> Any: ...

class _Cursor(Protocol):
    @property
    def description(self) -> Optional[Sequence[Sequence[Any]]]: ...
    def fetchmany(self, size: int = ..., /) -> Sequence[Sequence[Any]]: ...

_Output = Union[_Path, _Writable, BinaryIO]
_Attributes = Union[Mapping[str, str], Sequence[Tuple[str, str]]]
_Parameter = Union[str, int, float, None, Any]
_Namespaces = _Attributes  # (prefix, URI)
_Groups = Union[Mapping[str, Sequence[str]], Sequence[Tuple[str, Sequence[str]]]]

# The shape, the document's form and the compressing threads, for every
# kind of source.
class _Form(TypedDict, total=False):
    compress_threads: int
    attribute_columns: Optional[Sequence[str]]
    paths: bool
    groups: Optional[_Groups]
    skip_null_rows: bool
    namespaces: Optional[_Namespaces]
    prefix: Optional[str]
    schema_location: Optional[str]
    xml_columns: Optional[Sequence[str]]
    invalid_xml: str
    newline: str
    indent: int

class Error(Exception):
    number: int
    description: str
    category: str
    native_code: str

class UsageError(Error, ValueError): ...

class ExportResult:
    @property
    def rows(self) -> int: ...
    @property
    def bytes(self) -> int: ...
    @property
    def replaced(self) -> int: ...
    @property
    def first_replaced(self) -> Optional[str]: ...
    @property
    def first_replaced_at(self) -> Optional[str]: ...

@overload
def export(source: _Path, query: str, output: _Output, *, start_tag: str = ..., row_tag: str = ...,
           number_rows: bool = ..., cdata: bool = ..., attributes: Optional[_Attributes] = ...,
           raw: bool = ..., markup: bool = ..., null: str = ..., invalid_chars: str = ...,
           values: str = ..., encoding: str = ..., schema: Optional[_Path] = ...,
           compress: Union[str, bool, None] = ...,
           params: Union[Sequence[_Parameter], Mapping[str, _Parameter], None] = ...,
           connect_timeout: int = ..., read_timeout: int = ...,
           busy_timeout: int = ..., partition_column: Optional[str] = ...,
           partitions: int = ..., lower_bound: _Parameter = ...,
           upper_bound: _Parameter = ..., jobs: int = ...,
           partition: Optional[int] = ..., **options: Unpack[_Form]) -> ExportResult: ...
@overload
def export(source: _Cursor, output: _Output, *, start_tag: str = ..., row_tag: str = ...,
           number_rows: bool = ..., cdata: bool = ..., attributes: Optional[_Attributes] = ...,
           raw: bool = ..., markup: bool = ..., null: str = ..., invalid_chars: str = ...,
           values: str = ..., encoding: str = ..., schema: Optional[_Path] = ...,
           compress: Union[str, bool, None] = ...,
           batch_size: int = ...) -> ExportResult: ...
@overload
def export(source: Any, output: _Output, *, index: bool = ..., start_tag: str = ...,
           row_tag: str = ..., number_rows: bool = ..., cdata: bool = ...,
           attributes: Optional[_Attributes] = ..., raw: bool = ..., markup: bool = ...,
           null: str = ..., invalid_chars: str = ..., values: str = ..., encoding: str = ...,
           schema: Optional[_Path] = ..., compress: Union[str, bool, None] = ...,
           batch_size: int = ..., **options: Unpack[_Form]) -> ExportResult: ...

def assemble(fragments: Sequence[_Path], output: _Output,
             schema: Optional[_Path] = ...) -> ExportResult: ...

class Vornet:
    CurrentRecordset: Optional[_Cursor]
    OutputDirectory: str
    OutputFile: str
    CData: bool
    @property
    def XML(self) -> str: ...
    def __init__(self) -> None: ...
    def AddRow(self, RowName: str = ...) -> bool: ...
    def AddRecordset(self, StartTag: str = ..., RowTag: str = ...,
                     IncrementRowTag: bool = ...) -> bool: ...
    def AddField(self, FieldName: str, AllValues: bool = ...) -> bool: ...
    def AddDisconnectedField(self, FieldName: str, Value: Any) -> bool: ...
    def TagStart(self, TagName: str) -> None: ...
    def TagEnd(self) -> None: ...
    def AddAttribute(self, AttName: str, AttValue: str) -> None: ...
    def ClearAttributes(self) -> None: ...
    def Clear(self) -> None: ...
    def PersistXML(self) -> bool: ...
