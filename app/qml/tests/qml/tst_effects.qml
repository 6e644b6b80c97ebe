import QtQuick
import QtTest
import Meridale

// The effect types as a screen uses them from QML.
TestCase {
    id: testCase
    name: "Effects"
    when: windowShown
    width: 300
    height: 300
    visible: true

    Component {
        id: fadedCard
        EffectWidget {
            property alias card: card
            end: Effects.opacity(0.5)
            Rectangle { id: card; width: 280; height: 120; color: "red" }
        }
    }

    Component {
        id: slidAside
        EffectWidget {
            property alias card: card
            end: Effects.translate(100, 0)
            Rectangle { id: card; width: 100; height: 100; color: "blue" }
        }
    }

    function test_effectWithoutDriverShowsItsStart_data() {
        return [
            { tag: "opacity", effect: Effects.opacity(0.25), opacity: 0.25 },
            { tag: "full opacity", effect: Effects.opacity(1), opacity: 1 }
        ]
    }

    function test_effectWithoutDriverShowsItsStart(data) {
        const view = createTemporaryObject(fadedCard, testCase, { end: data.effect })
        compare(view.card.opacity, data.opacity)
        compare(view.width, 280)
        compare(view.height, 120)
    }

    function test_translationMovesThePictureNotTheCard() {
        const view = createTemporaryObject(slidAside, testCase)
        waitForRendering(view)
        const image = grabImage(view.parent)
        verify(Qt.colorEqual(image.pixel(150, 50), "blue"))
        verify(Qt.colorEqual(image.pixel(50, 50), "#ffffff") || image.pixel(50, 50).a === 0)
        compare(view.card.x, 0)
    }
}
