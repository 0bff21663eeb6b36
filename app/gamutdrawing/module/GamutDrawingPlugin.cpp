// The gamut view's OpenGL drawing as a plugin: the program loads it when it first makes a gamut view,
// so that Qt's OpenGL modules, which only the drawing needs, stay out of the program's start.
#include "analyzer/GamutDrawing.h"
#include "gamutdrawing/GLMesh.h"

#include <QObject>

class GamutDrawingPlugin final : public QObject, public GamutDrawingFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID GamutDrawingFactory_iid)
    Q_INTERFACES(GamutDrawingFactory)

public:
    GamutDrawing* createDrawing(GamutViewerWidget* owner, MeshViewState* state) override
    {
        return new GLMesh(owner, state);
    }
};

#include "GamutDrawingPlugin.moc"
