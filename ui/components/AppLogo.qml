import QtQuick
import Quendrel

// The program's own icon image, scaled smoothly to the size its user gives it.
Image {
    objectName: "appLogo"
    source: "qrc:/quendrel/icons/quendrel-64.png"
    sourceSize.width: 64
    sourceSize.height: 64
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
    Accessible.role: Accessible.Graphic
}
