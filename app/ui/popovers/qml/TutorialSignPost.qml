import QtQuick
import Meridale

// A sign post with the usual content: a title, a description and the acknowledgement link.
SignPost {
    id: post
    property string title: ""
    property string description: ""
    content: Component {
        TutorialSignContent {
            title: post.title
            description: post.description
        }
    }
}
