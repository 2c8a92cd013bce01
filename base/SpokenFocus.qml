import QtQuick

// A text that a screen reader reads out whenever it changes while it holds
// the keyboard focus. Qt 6.4 sends the object, not the new text, with a
// changed name, and Orca drops it; a move of the focus it always reads. So
// two elements take turns: a new text goes to the one without the focus,
// which then takes it over.
FocusScope {
    id: spoken

    property string text
    property int role: Accessible.StaticText

    // The element that holds the text now.
    property int current: 0

    onTextChanged: {
        if (!activeFocus || text === "") {
            (current === 0 ? first : second).text = text
            return
        }
        const next = current === 0 ? second : first
        next.text = text
        current = 1 - current
        next.forceActiveFocus()
    }

    component Voice: Item {
        property string text
        property int voiceRole
        anchors.fill: parent
        Accessible.role: voiceRole
        Accessible.name: text
        Accessible.focusable: true
    }

    Voice {
        id: first
        objectName: "spokenFirst"
        voiceRole: spoken.role
        visible: spoken.current === 0
        focus: true
    }
    Voice {
        id: second
        objectName: "spokenSecond"
        voiceRole: spoken.role
        visible: spoken.current === 1
    }
}
