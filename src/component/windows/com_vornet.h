// ComVornet is the automation object of the class clsVornet: a builder
// behind the dual interface _clsVornet, whose IDispatch is driven by the
// module's own type library. QueryInterface answers both the current and the
// earlier interface identifier with that same interface. Each method passes
// its arguments to the builder unchanged (by-reference arguments are only
// read) and reports the builder's errors through ISupportErrorInfo.
#ifndef VORNET_COMPONENT_WINDOWS_COM_VORNET_H_
#define VORNET_COMPONENT_WINDOWS_COM_VORNET_H_

#include <oaidl.h>
#include <windows.h>

#include "vornet/exporter/clsVornet.h"
#include "vornet_idl.h"

namespace vornet::windows {

class ComVornet final : public _clsVornet, public ISupportErrorInfo {
 public:
  // A new object through iid, counted in the module's use while it lives.
  static HRESULT Create(REFIID iid, void** object);

  ComVornet(const ComVornet&) = delete;
  ComVornet& operator=(const ComVornet&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch, through the type library.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argument_error) override;

  // ISupportErrorInfo
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override;

  // _clsVornet, in the order of the interface.
  HRESULT STDMETHODCALLTYPE putref_CurrentRecordset(IDispatch** oRS) override;
  HRESULT STDMETHODCALLTYPE put_OutputDirectory(BSTR NewValue) override;
  HRESULT STDMETHODCALLTYPE put_OutputFile(BSTR NewValue) override;
  HRESULT STDMETHODCALLTYPE get_OutputFile(BSTR* result) override;
  HRESULT STDMETHODCALLTYPE get_OutputDirectory(BSTR* result) override;
  HRESULT STDMETHODCALLTYPE AddRow(BSTR RowName, VARIANT_BOOL* result) override;
  HRESULT STDMETHODCALLTYPE AddRecordset(BSTR StartTag, BSTR RowTag, VARIANT_BOOL* IncrementRowTag,
                                         VARIANT_BOOL* result) override;
  HRESULT STDMETHODCALLTYPE Clear() override;
  HRESULT STDMETHODCALLTYPE TagStart(BSTR* TagName) override;
  HRESULT STDMETHODCALLTYPE TagEnd() override;
  HRESULT STDMETHODCALLTYPE put_CData(VARIANT_BOOL NewValue) override;
  HRESULT STDMETHODCALLTYPE AddField(BSTR* FieldName, VARIANT_BOOL* AllValues,
                                     VARIANT_BOOL* result) override;
  HRESULT STDMETHODCALLTYPE AddDisconnectedField(BSTR* FieldName, VARIANT* Value,
                                                 VARIANT_BOOL* result) override;
  HRESULT STDMETHODCALLTYPE get_XML(BSTR* result) override;
  HRESULT STDMETHODCALLTYPE PersistXML(VARIANT_BOOL* result) override;
  HRESULT STDMETHODCALLTYPE AddAttribute(BSTR* AttName, BSTR* AttValue) override;
  HRESULT STDMETHODCALLTYPE ClearAttributes() override;
  HRESULT STDMETHODCALLTYPE get_CData(VARIANT_BOOL* result) override;

 private:
  explicit ComVornet(ITypeInfo* type_info);
  ~ComVornet();

  LONG references_ = 1;
  ITypeInfo* type_info_;  // _clsVornet in the module's type library
  clsVornet builder_;
};

}  // namespace vornet::windows

#endif  // VORNET_COMPONENT_WINDOWS_COM_VORNET_H_
