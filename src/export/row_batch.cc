#include "export/row_batch.h"

#include <algorithm>

#include "vornet/recordset/data_type.h"

namespace vornet {

BatchColumns::BatchColumns(RecordsetSource& source, ValueForm value_form, const RowPlan* plan)
    : form(value_form),
      read_objects(plan == nullptr),
      count(AnswerOf<std::int32_t>([&] { return source.FieldCount(); })) {
  const std::int32_t fields = count.error ? 0 : count.value;
  for (std::int32_t i = 0; i < fields; ++i) {
    names.push_back(AnswerOf<Text>([&] { return source.FieldName(i); }));
    types.push_back(AnswerOf<std::int32_t>([&] { return source.FieldType(i); }));
    indexes.push_back(AnswerOf<std::int32_t>([&] { return source.FieldIndex(names.back().Get()); }));
    if (plan == nullptr) read.push_back(i);
  }
  if (plan != nullptr) read = plan->fields;
}

void RowBatch::Reset(std::size_t fields) {
  fields_ = fields;
  rows_ = 0;
  cells_.clear();
  bofs_.clear();
  text_.clear();
  failures_.clear();
  end_ = End::kFull;
  end_error_ = nullptr;
}

void RowBatch::CaptureRow(RecordsetSource& source, const BatchColumns& columns) {
  bofs_.push_back(AnswerOf<bool>([&] { return source.Bof(); }));
  const std::size_t first = cells_.size();
  // Every cell of the row starts where the row's text does, read or not.
  Cell blank;
  blank.text_at = text_.size();
  cells_.resize(first + fields_, blank);
  const bool xsd = columns.form == ValueForm::kXsd;
  // The reads an export makes of a field, in its order, each kept whether
  // or not the export will ask for it: the builder decides that, and a read
  // it skips costs only its own time here.
  const auto keep_failure = [this](std::size_t at, Read read) {
    cells_[at].failed |= read;
    failures_.push_back({at, read, std::current_exception()});
  };
  for (const std::int32_t field : columns.read) {
    const auto i = static_cast<std::size_t>(field);
    const std::size_t at = first + i;
    Cell& cell = cells_[at];
    cell.text_at = text_.size();
    if (columns.read_objects) {
      try {
        cell.object = source.FieldHoldsObject(field);
      } catch (...) {
        keep_failure(at, kObjectRead);
      }
    }
    const Answer<std::int32_t>& type = columns.types[i];
    // A field of type adEmpty has no value to read.
    if (!type.error && type.value == adEmpty) continue;
    try {
      if (xsd) {
        cell.content = source.AppendFieldXsdText(field, type.Get(), text_);
      } else {
        source.AppendFieldText(field, text_);
      }
    } catch (...) {
      keep_failure(at, kTextRead);
      continue;
    }
    cell.text_size = text_.size() - cell.text_at;
    if (xsd) {
      cell.null = cell.content.kind == XsdContent::Kind::kNull;
    } else if (cell.text_size == 0) {
      // Only an empty text can be a NULL; the classic form reads the value
      // again to tell, as the builder does.
      try {
        cell.null = source.FieldValue(field).IsNull();
      } catch (...) {
        keep_failure(at, kNullRead);
      }
    }
    // The content the shaped rows give a classic value.
    if (!xsd) cell.content = cell.null ? XsdContent::Null() : XsdContent::Of(XsdType::kString);
  }
  ++rows_;
}

bool RowBatch::Advance(RecordsetSource& source) {
  try {
    source.MoveNext();
  } catch (...) {
    end_ = End::kMoveNextFailed;
    end_error_ = std::current_exception();
    return false;
  }
  try {
    if (!source.Eof()) return true;
    end_ = End::kEof;
  } catch (...) {
    end_ = End::kEofFailed;
    end_error_ = std::current_exception();
  }
  return false;
}

void RowBatch::EndBefore(const Answer<bool>& eof) {
  end_ = eof.error ? End::kEofFailed : End::kEof;
  end_error_ = eof.error;
}

void RowBatch::MoveLastRowTo(RowBatch& next) {
  const std::size_t row = rows_ - 1;
  const std::size_t first = row * fields_;
  next.bofs_.push_back(std::move(bofs_.back()));
  bofs_.pop_back();
  const std::size_t text_from = fields_ == 0 ? text_.size() : cells_[first].text_at;
  for (std::size_t i = 0; i < fields_; ++i) {
    Cell cell = cells_[first + i];
    cell.text_at = cell.text_at - text_from + next.text_.size();
    next.cells_.push_back(cell);
  }
  next.text_.Append(text_.view().substr(text_from));
  text_.Truncate(text_from);
  const auto moved =
      std::find_if(failures_.begin(), failures_.end(), [first](const Failure& failure) {
        return failure.cell >= first;
      });
  for (auto failure = moved; failure != failures_.end(); ++failure) {
    next.failures_.push_back({failure->cell - first, failure->read, failure->error});
  }
  failures_.erase(moved, failures_.end());
  cells_.resize(first);
  --rows_;
  ++next.rows_;
}

void RowBatch::RaiseFailed(std::size_t row, std::int32_t field, Read read) const {
  const std::size_t cell = row * fields_ + static_cast<std::size_t>(field);
  for (const Failure& failure : failures_) {
    if (failure.cell == cell && failure.read == read) std::rethrow_exception(failure.error);
  }
  std::terminate();  // a cell marked failed has its failure
}

}  // namespace vornet
