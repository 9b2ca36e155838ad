import "../components"

// The hairline above the activation bar.
Divider {}
