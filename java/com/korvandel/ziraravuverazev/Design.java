package com.korvandel.ziraravuverazev;

/** One design of a floor, as the menus list it. Open it with {@link Project#findDesign}. */
public final class Design {
    public final int id;
    public final String name;

    public Design(int id, String name) {
        this.id = id;
        this.name = name;
    }

    @Override
    public String toString() {
        return name;
    }
}
