#include "scene/model_view.h"

namespace {

void NoLight(int32_t, int32_t, float, float, float) {}
void NoModel(CMesh*, const ModelViewRect&, const ModelViewValues&, float, float, float) {}
int32_t NoPlacedModel(CMesh*, const float*)
{
    return 0;
}
void NoFinish(const ModelViewRect&) {}

constexpr ModelViewOps kEmptyView{&NoLight, &NoModel, &NoPlacedModel, &NoFinish};

} // namespace

ModelViewOps ModelView = kEmptyView;

void ResetModelView()
{
    ModelView = kEmptyView;
}
