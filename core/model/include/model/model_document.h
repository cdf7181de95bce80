#pragma once
#include "base/export.h"
// The File-menu commands of the 3D mode and the document questions.
extern "C" {

// Sub-codes: 1 new, 2 open, 3 insert, 4 save as, 5 save, 9 close; the
// exports (6-8, 10, 11, 13-15) and the title editor (12) are reached here too.
int M3D_File(int sub_code);
// Before the main window closes: 1 go on (nothing changed, No, or saved),
// 0 stay.
int SaveChangedModel();
int ConfirmCloseDocument();
ZOR3D_API int OpenRecentModel(const char* path);
int OpenStartupModel(int sub_code);
int SaveModelAfterCrash();
void ShowModelCaption(const char* text);
// The caption of the open model: its file name and its title.
void ShowDocumentCaption();
// The planes "XY", "XZ" and "YZ" of a new model, committed.
void CreateBasePlanes();

}  // extern "C"

#include <memory>

#include "base/typed_states.h"

namespace zor::model {

struct ModelContext;

// An open model: it owns the state of the model (its entities, ids, levels,
// undo journal, work planes, picks, attributes, display and evaluation
// settings, header and title). Every model call works on the active
// document; a new document starts as a new model does. A document's
// entities, levels and undo steps are freed by closing the model while it
// is active (ClearModel, FreeLevelTable, Undo_Free, IdPool_Reset,
// reset_work_planes) before it is destroyed.
class ModelDocument {
 public:
  ModelDocument();
  ~ModelDocument();
  ModelDocument(const ModelDocument&) = delete;
  ModelDocument& operator=(const ModelDocument&) = delete;

  ModelContext& context() { return *context_; }

  // The state a higher layer keeps for the document, by its own type.
  template <typename T>
  T& layer_state() {
    return layers_.get<T>();
  }

 private:
  base::TypedStates layers_;
  std::unique_ptr<ModelContext> context_;
};

// The session's active document (session().active_document()), and the
// switch to another.
ModelDocument& active_document();
ModelDocument& make_active(ModelDocument& document);

}  // namespace zor::model
