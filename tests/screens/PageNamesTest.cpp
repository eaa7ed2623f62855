// The pages' object names follow one scheme: the class name without its leading "T"
// (Tf_Settings is "f_Settings", as its frames are "fr_..."), so that tests, style sheets and
// pictures find every page alike.

#include "app/Tf_Browser.h"
#include "app/Tf_DialogX.h"
#include "screens/Tf_ConnectPopup.h"
#include "screens/Tf_Location.h"
#include "screens/Tf_Manual.h"
#include "screens/Tf_PolarScope.h"
#include "screens/Tf_ResponseTime.h"
#include "screens/Tf_Settings.h"
#include "screens/Tf_WifiConfig.h"
#include "support/pages/PageHarness.h"

#include <gtest/gtest.h>

namespace {

TEST(PageNames, EachPageIsNamedAfterItsClass)
{
    pages::PageHarness ui;
    app::Tf_DialogX dialog;
    const QWidget* pages[] = {GetSettingsForm(),     GetWifiConfigForm(), GetLocationForm(),
                              GetPolarScopeForm(),   GetResponseTimeForm(), GetManualForm(),
                              GetConnectPopup(),     app::GetBrowserForm(), &dialog};
    for (const QWidget* page : pages) {
        const QString className = QString(page->metaObject()->className()).section("::", -1);
        ASSERT_TRUE(className.startsWith("Tf_")) << className.toStdString();
        EXPECT_EQ(page->objectName(), className.mid(1)) << className.toStdString();
    }
}

} // namespace
