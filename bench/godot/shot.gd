# An enemy shot: flies along its move vector until its lifetime ends or it reaches the
# soldier, and leaves a spark where it stops.
extends Area

var move_vector = Vector3.ZERO
var speed = 8.0
var lifetime = 4.5
var age = 0.0

func setup(kind):
	if kind == "infierno":
		speed = 7.0
		lifetime = 5.0
	collision_layer = 32
	collision_mask = 4 | 2 | 1
	var ball = CollisionShape.new()
	ball.shape = SphereShape.new()
	ball.shape.radius = 0.2
	add_child(ball)
	connect("area_entered", self, "_on_hit")

func _physics_process(delta):
	age += delta
	if age >= lifetime:
		stop()
		return
	global_translate(move_vector * (speed * delta))

func _on_hit(_area):
	stop()

func stop():
	if is_queued_for_deletion():
		return
	var spark = Spatial.new()
	spark.set_script(preload("res://timed.gd"))
	spark.left = 0.15
	get_parent().add_child(spark)
	spark.global_transform.origin = global_transform.origin
	queue_free()
