package com.korvandel.ziraravuverazev;

/** One design of a floor, as the menus list it. Open it with {@link Project#findDesign}. */
public final class Design {
    /** The design's id in its project. */
    public final int id;

    /** The design's name, as the project gives it. */
    public final String name;

    /**
     * Made by the engine.
     *
     * @param id the design's id
     * @param name the design's name
     */
    public Design(int id, String name) {
        this.id = id;
        this.name = name;
    }

    @Override
    public String toString() {
        return name;
    }
}
