/*
 * Compares the generated IDL, character by character, with one raw string. The expected text shows
 * how table rows turn into declarations: property kinds become propget, propput or propputref, a
 * by-reference parameter becomes an [in, out] pointer, and a result becomes a trailing [out,
 * retval] pointer, while a member without a result ends after its own parameters. Members stand in
 * table order, and that order matters because a dual interface's methods take their vtable slots
 * in the order declared, so moving one would break callers bound to slots even though its id
 * stayed the same.
 */
#include "component/type_library_idl.h"

#include <gtest/gtest.h>

namespace vornet::component {
namespace {

// The whole file, compared whole: any change to the interface, its
// identifiers or its attributes shows here and must be deliberate.
constexpr char kExpectedIdl[] = R"idl(// The type library Vornet, generated from the member table.

import "oaidl.idl";

[
  uuid(1772228F-EA7E-4A3C-9F16-69DEF18E4841),
  version(1.1),
  lcid(0)
]
library Vornet
{
    importlib("stdole2.tlb");

    interface _clsVornet;

    [
      odl,
      uuid(6DE461E0-ECAF-4ECD-906F-87A60B96FA32),
      version(1.1),
      hidden,
      dual,
      nonextensible,
      oleautomation
    ]
    interface _clsVornet : IDispatch {
        [id(0x68030005), propputref]
        HRESULT CurrentRecordset([in, out] IDispatch**);
        [id(0x68030004), propput]
        HRESULT OutputDirectory([in] BSTR);
        [id(0x68030003), propput]
        HRESULT OutputFile([in] BSTR);
        [id(0x68030003), propget]
        HRESULT OutputFile([out, retval] BSTR*);
        [id(0x68030004), propget]
        HRESULT OutputDirectory([out, retval] BSTR*);
        [id(0x60030006)]
        HRESULT AddRow([in, optional, defaultvalue("")] BSTR RowName, [out, retval] VARIANT_BOOL*);
        [id(0x60030007)]
        HRESULT AddRecordset([in, optional, defaultvalue("")] BSTR StartTag, [in, optional, defaultvalue("")] BSTR RowTag, [in, out, optional, defaultvalue(0)] VARIANT_BOOL* IncrementRowTag, [out, retval] VARIANT_BOOL*);
        [id(0x60030008)]
        HRESULT Clear();
        [id(0x60030009)]
        HRESULT TagStart([in, out] BSTR* TagName);
        [id(0x6003000A)]
        HRESULT TagEnd();
        [id(0x68030002), propput]
        HRESULT CData([in] VARIANT_BOOL);
        [id(0x6003000B)]
        HRESULT AddField([in, out] BSTR* FieldName, [in, out, optional, defaultvalue(0)] VARIANT_BOOL* AllValues, [out, retval] VARIANT_BOOL*);
        [id(0x6003000C)]
        HRESULT AddDisconnectedField([in, out] BSTR* FieldName, [in, out] VARIANT* Value, [out, retval] VARIANT_BOOL*);
        [id(0x68030001), propget]
        HRESULT XML([out, retval] BSTR*);
        [id(0x6003000D)]
        HRESULT PersistXML([out, retval] VARIANT_BOOL*);
        [id(0x60030013)]
        HRESULT AddAttribute([in, out] BSTR* AttName, [in, out] BSTR* AttValue);
        [id(0x60030015)]
        HRESULT ClearAttributes();
        [id(0x68030002), propget]
        HRESULT CData([out, retval] VARIANT_BOOL*);
    };

    [
      uuid(33BD5ABC-81BB-4E7F-96EF-E5548E08B26A),
      version(1.1)
    ]
    coclass clsVornet {
        [default] interface _clsVornet;
    };

    typedef [uuid(4F09AA58-D343-40FE-86F8-2DC4C9C87397), version(1.0), hidden]
    _clsVornet clsVornet___v0;

    [
      uuid(8852E9BB-4EC2-45EC-9CB3-77A3B1377DC7),
      version(1.0)
    ]
    enum XML_ERRS {
        ERR_INVALID_OBJ = 30000,
        ERR_NO_RECORDSET = 30010,
        ERR_NOT_OPEN = 30020,
        ERR_NOFILENAME = 30030,
        ERR_FILENAME_INVALID = 30040,
        ERR_INVALID_VALUE = 30050
    };
};
)idl";

// White space counts. The raw string opens directly with the first comment line, so no newline may
// precede it, and the newline before its closing delimiter belongs to the text, so the output must
// end in exactly one. An optional parameter whose table row names no default still gets one here:
// IncrementRowTag has defaultvalue(0) and RowName has defaultvalue("").
TEST(TypeLibraryIdl, MatchesTheGoldenText) { EXPECT_EQ(TypeLibraryIdl(), kExpectedIdl); }

}  // namespace
}  // namespace vornet::component
