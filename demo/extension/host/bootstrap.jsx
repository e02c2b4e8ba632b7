// Photoshop side of the panel: reports the host version to the panel.
#target photoshop
function velmoraHostVersion() {
    return app.version;
}
