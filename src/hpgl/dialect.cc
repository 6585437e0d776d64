// The two dialects: what each kind of input makes of the commands in which a
// plotter and korvid's command files differ (dialect.h says why).
#include "hpgl/dialect.h"

#include "hpgl/hpgl_internal.h"
#include "hpgl/text_internal.h"

const Dialect kCommandFileDialect = {
    /*plotterUnitsUnlessScaled=*/false,
    /*scaleTypes=*/false,
    /*p2TracksP1=*/false,
    /*sizeHoldsOverIN=*/false,
    /*plotterIN=*/false,
    /*terminatorUntilIN=*/false,
    /*plotterPalette=*/false,
    /*penColourAtOnce=*/false,
    /*hatchOptions=*/false,
    /*fillPolygon=*/PolyFill,
    /*penInPolygon=*/false,
    /*noShapesInPolygon=*/false,
    /*polygonEntries=*/kPolyMax,
    /*strokeLettering=*/false,
    /*drawLabel=*/DrawCommandLabel,
    /*characterSets=*/false,
    /*symbolsAsLabels=*/false,
    /*ownSheets=*/false,
    /*longerSideAlongX=*/false,
    /*strokeBeforePolygon=*/false,
    /*penStateEachPage=*/false,
    /*fontReport=*/true,
    /*countNotDrawn=*/false,
    /*textRules=*/InputKind::kCommandFile,
    /*commands=*/&kCommandFileCommands,
};

const Dialect kPlotFileDialect = {
    /*plotterUnitsUnlessScaled=*/true,
    /*scaleTypes=*/true,
    /*p2TracksP1=*/true,
    /*sizeHoldsOverIN=*/true,
    /*plotterIN=*/true,
    /*terminatorUntilIN=*/true,
    /*plotterPalette=*/true,
    /*penColourAtOnce=*/true,
    /*hatchOptions=*/true,
    /*fillPolygon=*/GeomPlotFileFill,
    /*penInPolygon=*/true,
    /*noShapesInPolygon=*/true,
    /*polygonEntries=*/kPlotPolyMax,
    /*strokeLettering=*/true,
    /*drawLabel=*/DrawPlotterLabel,
    /*characterSets=*/true,
    /*symbolsAsLabels=*/true,
    /*ownSheets=*/true,
    /*longerSideAlongX=*/true,
    /*strokeBeforePolygon=*/true,
    /*penStateEachPage=*/true,
    /*fontReport=*/false,
    /*countNotDrawn=*/true,
    /*textRules=*/InputKind::kPlotFile,
    /*commands=*/&kPlotFileCommands,
};
