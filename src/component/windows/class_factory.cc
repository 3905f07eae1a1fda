/*
 * Answers requests for the component's one creatable class. GetClassFactory checks the class
 * identifier and hands out a new ClassFactory, whose CreateInstance passes the work to
 * ComVornet::Create. Reference counts change through interlocked operations, and the factory
 * deletes itself when its count reaches zero.
 */
#include "class_factory.h"

#include <unknwn.h>

#include <new>

#include "com_vornet.h"
#include "identifiers_win.h"
#include "module.h"

namespace vornet::windows {
namespace {

class ClassFactory final : public IClassFactory {
 public:
  ClassFactory() { AddModuleReference(); }
  ~ClassFactory() { ReleaseModuleReference(); }
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // Aggregation is refused, since the created object answers QueryInterface by itself and has no
    // outer object to defer to.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return ComVornet::Create(iid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      AddModuleReference();
    } else {
      ReleaseModuleReference();
    }
    return S_OK;
  }

 private:
  // Starts at one for the code that created the factory, which must give that reference up with
  // Release.
  LONG references_ = 1;
};

}  // namespace

HRESULT GetClassFactory(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (clsid != ClassId()) return CLASS_E_CLASSNOTAVAILABLE;
  // The nothrow form turns exhausted memory into a status code, so no exception crosses the COM
  // boundary.
  ClassFactory* factory = new (std::nothrow) ClassFactory;
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT status = factory->QueryInterface(iid, object);
  // Drops the creation reference: after a successful query the count goes from 2 to 1, the
  // caller's; after a failed one it goes from 1 to 0 and the factory is deleted.
  factory->Release();
  return status;
}

}  // namespace vornet::windows
