import Quendrel

// The hairline above the activation bar.
Divider {}
