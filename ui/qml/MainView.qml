import QtQuick
import QtQuick.Layouts
import Tokiro

// The whole window: the header card, then the start, scanning or results screen.
Item {
    id: view
    required property Model model
    required property Window window
    enum Screen { Start, Scanning, Results }
    readonly property int screen: model.scanning ? MainView.Scanning
                                : model.hasResult && model.hasSummary ? MainView.Results : MainView.Start

    implicitWidth: 1120
    implicitHeight: 780

    CategoryCharts {
        id: categoryCharts
        model: view.model
        dark: Theme.dark
        // The choice of the last start; the switch on the category tab changes and keeps it.
        basis: Settings.value("categoryBasis", "disk") === "place" ? CategoryCharts.Place : CategoryCharts.Disk
    }

    WindowBackground { anchors.fill: parent }

    HelpDialogs {
        id: helpDialogs
        anchors.fill: parent
        z: 4
        model: view.model
    }

    // Every message a screen shows, read out once as it appears, wherever the focus is. The
    // scanning screen shows none, so one set during a scan is read when it shows.
    Announcer {
        objectName: "announcer"
        text: view.screen === MainView.Scanning ? "" : view.model.message
        Accessible.role: Accessible.Notification
        Accessible.name: text
    }

    // Declared before the content, so Tab meets them first, in reading order.
    AppMenu {
        id: appMenu
        objectName: "appMenuButton"
        z: 3
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.leftMargin: 14
        anchors.topMargin: 10
        window: view.window
        model: view.model
        onSettingsRequested: settings.openFrom(appMenu)
        help: helpDialogs
    }
    TitleActions {
        z: 3
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: 14
        anchors.topMargin: 10
        model: view.model
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.bottomMargin: 14
        anchors.topMargin: 46
        spacing: 12

        HeaderCard {
            Layout.fillWidth: true
            model: view.model
            charts: categoryCharts
            z: 2
        }
        StartScreen {
            objectName: "startScreen"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.screen === MainView.Start
            model: view.model
        }
        ScanningScreen {
            objectName: "scanningScreen"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.screen === MainView.Scanning
            model: view.model
        }
        Loader {
            objectName: "resultsScreen"
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: view.screen === MainView.Results
            visible: active
            sourceComponent: ResultsScreen {
                model: view.model
                charts: categoryCharts
            }
        }
    }

    SettingsPopup {
        id: settings
        objectName: "settingsPopup"
        model: view.model
    }

}
