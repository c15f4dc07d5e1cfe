package com.korvandel.ziraravuverazev;

/** One floor of a project with its designs, in the project's order. */
public final class Floor {
    /** The floor's id in its project. */
    public final int id;

    /** The floor's name, as the project gives it. */
    public final String name;

    /** The designs of the floor, in the project's order. */
    public final Design[] designs;

    /**
     * Made by the engine.
     *
     * @param id the floor's id
     * @param name the floor's name
     * @param designs the designs of the floor
     */
    public Floor(int id, String name, Design[] designs) {
        this.id = id;
        this.name = name;
        this.designs = designs;
    }

    @Override
    public String toString() {
        return name;
    }
}
