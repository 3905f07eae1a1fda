/*
 * Serves a shared RecordsetSource to scripts as late-bound automation objects. RecordsetObject
 * hands out a FieldsObject, which hands out a FieldObject for one column; they share the same
 * source and call log, so a cursor move through one is seen by the others. NamedDispatch does the
 * COM work for them: it resolves names from a table, turns arguments into Values, runs the derived
 * Call and reports an XmlError as an automation exception. Each object starts with one reference,
 * which passes to whoever receives it.
 */
#include "test_recordset.h"

#include <oleauto.h>

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "error_info.h"
#include "identifiers_win.h"
#include "vornet/recordset/memory_recordset.h"
#include "vornet/recordset/recordset_errors.h"
#include "vornet/recordset/recordset_wrapper.h"
#include "vornet/recordset/value.h"
#include "vornet/runtime/text.h"
#include "variant_value.h"

namespace {

using vornet::MemoryRecordset;
using vornet::RecordsetSource;
using vornet::RecordsetWrapper;
using vornet::Value;
using vornet::XmlError;

// The cursor of the in-memory recordset under any wrappers around it.
std::int64_t PositionOf(RecordsetSource& recordset) {
  if (auto* wrapper = dynamic_cast<RecordsetWrapper*>(&recordset)) {
    return PositionOf(wrapper->target());
  }
  // The innermost source must be a MemoryRecordset: the reference form of dynamic_cast throws
  // std::bad_cast for another type.
  return dynamic_cast<MemoryRecordset&>(recordset).Position();
}

struct MemberName {
  const wchar_t* name;
  DISPID id;
};

// An automation object whose members are found by name in a fixed table and
// whose work is done by Call, which raises XmlError on failure.
class NamedDispatch : public IDispatch {
 public:
  NamedDispatch(std::initializer_list<MemberName> members, std::shared_ptr<CallLog> log)
      : members_(members), log_(std::move(log)) {}
  virtual ~NamedDispatch() = default;
  NamedDispatch(const NamedDispatch&) = delete;
  NamedDispatch& operator=(const NamedDispatch&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // Identifiers accepted through Answers get the same IDispatch pointer as the two standard
    // ones, so members are still reached through Invoke.
    if (iid == IID_IUnknown || iid == IID_IDispatch || Answers(iid)) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    // Only names[0], the member, is looked up, ignoring case. Named arguments are not supported: a
    // request with count 2 fails even if the member exists, and ids[1] stays DISPID_UNKNOWN.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    for (const MemberName& member : members_) {
      if (count > 0 && _wcsicmp(names[0], member.name) == 0) ids[0] = member.id;
    }
    return count == 1 && ids[0] != DISPID_UNKNOWN ? S_OK : DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT*) override {
    // Call relies on this check: its default branches stand for the last known member, and
    // RecordsetObject indexes an array with the id.
    if (std::none_of(members_.begin(), members_.end(),
                     [id](const MemberName& member) { return member.id == id; })) {
      return DISP_E_MEMBERNOTFOUND;
    }
    // The result is built here first, so the caller's VARIANT is written only after Call has
    // succeeded.
    vornet::windows::UniqueVariant answer;
    try {
      std::vector<Value> arguments;
      // Automation passes arguments last to first, so the loop runs backwards to restore the
      // written order: with two arguments, rgvarg[1] is the first one.
      for (UINT i = parameters->cArgs; i > 0; --i) {
        arguments.push_back(vornet::windows::ValueFromVariant(parameters->rgvarg[i - 1]));
      }
      Call(id, arguments, answer.value);
    } catch (const XmlError& error) {
      if (exception != nullptr) {
        *exception = EXCEPINFO{};
        // wCode stays 0, which tells the caller to take the error number from scode.
        exception->scode = vornet::windows::StatusFromNumber(error.Number());
        exception->bstrDescription = vornet::windows::BstrFromText(error.Description());
      }
      return DISP_E_EXCEPTION;
    }
    if (result != nullptr) {
      *result = answer.value;
      // The assignment copied the bits, so the caller now owns any string or object inside.
      // Emptying the local keeps it from being released twice.
      VariantInit(&answer.value);
    }
    return S_OK;
  }

 protected:
  // Lets a derived class accept further interface identifiers in QueryInterface.
  virtual bool Answers(REFIID) const { return false; }
  virtual void Call(DISPID id, const std::vector<Value>& arguments, VARIANT& result) = 0;

  // A null log turns logging off.
  void Log(std::string entry) const {
    if (log_ != nullptr) log_->push_back(std::move(entry));
  }
  const std::shared_ptr<CallLog>& log() const { return log_; }

 private:
  std::vector<MemberName> members_;
  std::shared_ptr<CallLog> log_;
  // Starts at 1 for the creator, so handing out a new object needs no AddRef.
  ULONG references_ = 1;
};

// Takes over the caller's reference to object without adding one; result must not already hold
// something that needs releasing.
void SetDispatch(IDispatch* object, VARIANT& result) {
  V_VT(&result) = VT_DISPATCH;
  V_DISPATCH(&result) = object;
}

// Keeps the column index, not a value: Value is read from the recordset at each call, so it
// follows the cursor when the script moves to another row.
class FieldObject final : public NamedDispatch {
 public:
  FieldObject(std::shared_ptr<RecordsetSource> recordset, std::int32_t index,
              std::shared_ptr<CallLog> log)
      : NamedDispatch({{L"Value", DISPID_VALUE}, {L"Name", 1}, {L"Type", 2}}, std::move(log)),
        recordset_(std::move(recordset)),
        index_(index) {}

 private:
  void Call(DISPID id, const std::vector<Value>&, VARIANT& result) override {
    const char* member = id == DISPID_VALUE ? "Value" : id == 1 ? "Name" : "Type";
    // Logged before the read, so a read that fails still appears, for example as "Value 2".
    Log(std::string(member) + " " + std::to_string(index_));
    switch (id) {
      case DISPID_VALUE:
        vornet::windows::VariantFromValue(recordset_->FieldValue(index_), result);
        return;
      case 1:
        vornet::windows::VariantFromValue(Value::FromText(recordset_->FieldName(index_)), result);
        return;
      default:
        V_VT(&result) = VT_I4;
        V_I4(&result) = recordset_->FieldType(index_);
    }
  }

  std::shared_ptr<RecordsetSource> recordset_;
  std::int32_t index_;
};

class FieldsObject final : public NamedDispatch {
 public:
  FieldsObject(std::shared_ptr<RecordsetSource> recordset, std::shared_ptr<CallLog> log)
      : NamedDispatch({{L"Item", DISPID_VALUE}, {L"Count", 1}}, std::move(log)),
        recordset_(std::move(recordset)) {}

 private:
  void Call(DISPID id, const std::vector<Value>& arguments, VARIANT& result) override {
    if (id == 1) {
      Log("Count");
      V_VT(&result) = VT_I4;
      V_I4(&result) = recordset_->FieldCount();
      return;
    }
    // Raised before logging, so a call with the wrong number of arguments leaves no entry.
    if (arguments.size() != 1) throw XmlError(450, u"Wrong number of arguments");
    const Value& key = arguments[0];
    Log(key.kind() == Value::Kind::kText ? "Item(\"" + vornet::ToUtf8(key.text()) + "\")"
                                         : "Item(" + std::to_string(key.integer()) + ")");
    const std::int32_t index = key.kind() == Value::Kind::kText
                                   ? recordset_->FieldIndex(key.text())
                                   : static_cast<std::int32_t>(key.integer());
    // Indexes are zero-based: with three fields, 0 to 2 pass and 3 raises the error. A negative
    // index from the name lookup ends here too.
    if (index < 0 || index >= recordset_->FieldCount()) throw vornet::ItemNotFoundError();
    SetDispatch(new FieldObject(recordset_, index, log()), result);
  }

  std::shared_ptr<RecordsetSource> recordset_;
};

// The values index kNames in Call, so a new member must be added at the same place in both, and to
// the constructor's table.
enum RecordsetMember : DISPID {
  kState = 1,
  kOpen,
  kEof,
  kBof,
  kMoveFirst,
  kMoveNext,
  kFields,
  kPosition,
};

class RecordsetObject final : public NamedDispatch {
 public:
  RecordsetObject(std::shared_ptr<RecordsetSource> recordset, std::shared_ptr<CallLog> log)
      : NamedDispatch({{L"State", kState},
                       {L"Open", kOpen},
                       {L"EOF", kEof},
                       {L"BOF", kBof},
                       {L"MoveFirst", kMoveFirst},
                       {L"MoveNext", kMoveNext},
                       {L"Fields", kFields},
                       {L"Position", kPosition}},
                      std::move(log)),
        recordset_(std::move(recordset)) {}

 private:
  bool Answers(REFIID iid) const override { return iid == vornet::windows::kRecordset21Id; }

  void Call(DISPID id, const std::vector<Value>&, VARIANT& result) override {
    constexpr const char* kNames[] = {"",          "State",    "Open",   "EOF",     "BOF",
                                      "MoveFirst", "MoveNext", "Fields", "Position"};
    Log(kNames[id]);
    switch (id) {
      case kState:
        V_VT(&result) = VT_I4;
        V_I4(&result) = recordset_->State();
        return;
      // Members without a return value leave result empty, as Invoke prepared it.
      case kOpen:
        recordset_->Open();
        return;
      case kEof:
      case kBof:
        V_VT(&result) = VT_BOOL;
        V_BOOL(&result) =
            (id == kEof ? recordset_->Eof() : recordset_->Bof()) ? VARIANT_TRUE : VARIANT_FALSE;
        return;
      case kMoveFirst:
        recordset_->MoveFirst();
        return;
      case kMoveNext:
        recordset_->MoveNext();
        return;
      case kFields:
        // Each read of Fields creates a new object, so two reads give different objects over the
        // same recordset.
        SetDispatch(new FieldsObject(recordset_, log()), result);
        return;
      default:
        V_VT(&result) = VT_I4;
        V_I4(&result) = static_cast<LONG>(PositionOf(*recordset_));
    }
  }

  std::shared_ptr<RecordsetSource> recordset_;
};

}  // namespace

// The caller owns the returned reference and must release it. The recordset stays alive as long as
// this object or a Fields or field object obtained from it does.
IDispatch* NewTestRecordset(std::shared_ptr<RecordsetSource> recordset,
                            std::shared_ptr<CallLog> log) {
  return new RecordsetObject(std::move(recordset), std::move(log));
}
