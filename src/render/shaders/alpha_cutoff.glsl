// The alpha a fragment is drawn with. A cut-out material (alpha mode mask, `cutoff` not negative)
// drops fragments below its cutoff and draws the rest opaque; any other material drops only those
// below `floor`, the least alpha that the program draws.
float cutOut(float alpha, float cutoff, float floor) {
    if (cutoff >= 0.0) {
        if (alpha < cutoff) discard;
        return 1.0;
    }
    if (alpha < floor) discard;
    return alpha;
}
