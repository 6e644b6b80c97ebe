import QtQuick
import QtTest
import Meridale

TestCase {
    name: "DevModeUI"

    DevModeUI {
        id: corner
    }

    function test_followsTheFlagAndTakesNoRoom() {
        const before = DevMode.enabled;
        compare(corner.devMode, before);
        DevMode.toggle();
        compare(DevMode.enabled, !before);
        compare(corner.devMode, !before);
        compare(corner.width, 0);
        compare(corner.height, 0);
        compare(corner.implicitWidth, 0);
        compare(corner.implicitHeight, 0);
        DevMode.toggle();
        compare(corner.devMode, before);
        compare(corner.width, 0);
        compare(corner.height, 0);
    }
}
